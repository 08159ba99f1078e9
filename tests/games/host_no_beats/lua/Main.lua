-- Scripts that drop a beat table get no beats at all; waits still work.
local beats = 0
LateUpdateBeat:Add(function() beats = beats + 1 end)
UpdateBeat = nil
StartCoroutine(function()
    WaitForSeconds(0.2)
    if beats == 0 then Util.Log("ALL PASSED") else Util.LogError("FAIL beats ran: " .. beats) end
    Engine.Application.Quit(beats == 0 and 0 or 1)
end)
