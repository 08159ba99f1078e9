-- A frame that never ends: the loop is hot enough to be compiled, so only a check that reaches compiled code
-- can stop it. The run must end with status 4 and this loop's traceback, long before the test's timeout.
local function spin()
    local n = 0
    while true do
        n = n + 1
    end
end

local function onUpdate()
    if Engine.Time.frameCount == 3 then
        Util.Log("spinning from frame 3")
        spin()
    end
end

UpdateBeat:Add(onUpdate)
