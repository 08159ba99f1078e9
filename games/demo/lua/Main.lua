-- The demo game's first script: it counts frames through the update beat and leaves after two seconds.
local frames = 0
local function update()
    frames = frames + 1
end
UpdateBeat:Add(update)

function MainCall(what, ...)
    return nil
end

StartCoroutine(function()
    WaitForSeconds(2)
    Util.Log("demo: " .. frames .. " frames in two seconds of game time")
    Engine.Application.Quit(0)
end)
Util.Log("demo: Main.lua ran")
