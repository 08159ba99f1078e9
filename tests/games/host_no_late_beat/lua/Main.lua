-- A missing later beat table stops every beat, also those looked up before it.
local beats = 0
UpdateBeat:Add(function() beats = beats + 1 end)
FixedUpdateBeat:Add(function() beats = beats + 1 end)
LateUpdateBeat = nil
StartCoroutine(function()
    WaitForSeconds(0.2)
    if beats == 0 then Util.Log("ALL PASSED") else Util.LogError("FAIL beats ran: " .. beats) end
    Engine.Application.Quit(beats == 0 and 0 or 1)
end)
