-- A script that allocates without bound gets "not enough memory" at the state's limit, and the state stays
-- usable: the failed frame is logged, later frames run, and the game ends itself.
local function grow()
    local hoard, i = {}, 0
    while true do
        i = i + 1
        hoard[i] = string.rep("x", 1024) .. i
    end
end

local function onUpdate()
    local frame = Engine.Time.frameCount
    if frame == 2 then
        local ok, err = pcall(grow)
        collectgarbage() -- the script's own recovery; the host collects after a failed call
        Util.Log("caught in script: " .. tostring(err))
    elseif frame == 4 then
        grow() -- not caught: the host logs the failed beat and collects
    elseif frame == 6 then
        local t = {}
        for i = 1, 1000 do t[i] = string.rep("y", 100) .. i end
        Util.Log("still usable: " .. #t)
        os.exit(7)
    end
end

UpdateBeat:Add(onUpdate)
