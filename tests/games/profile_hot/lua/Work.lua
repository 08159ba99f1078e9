-- One hot function, a warm one that takes about a quarter of its time and a light one, called every frame.
Work = Work or {}

function Work.Burn(n)
    local x = 0
    for i = 1, n do x = x + math.sin(i) * math.cos(i) end
    return x
end

function Work.Warm(n)
    local x = 0
    for i = 1, n do x = x + math.cos(i) * math.sin(i) end
    return x
end

function Work.Light()
    local t = {}
    for i = 1, 10 do t[i] = i end
    return #t
end

function Work.Tick()
    Work.Light()
    sink = Work.Burn(200000) + Work.Warm(50000)
    Work.Light()
end
