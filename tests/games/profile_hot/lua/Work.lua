-- One hot function, a warm one that takes about a quarter of its time and a light one, called every frame.
-- The work varies from frame to frame, so that the profiler's ticks cannot keep landing at one point of it.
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
    local n = 300000 + math.random(0, 150000)
    sink = Work.Burn(n) + Work.Warm(n / 4)
    Work.Light()
end
