-- What a DoTween wraps, held and driven by scripts (frames of 0.02 s): `tweener`, `sequence` and `current`,
-- the durations with their margin, an endless tween put in a sequence, settings chained on the tween itself,
-- pause and play, kill with completion, a sequence built through its own methods, and a bad loop kind.
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end
local function near(a, b, eps) return math.abs(a - b) <= (eps or 1e-3) end
local function obj(name) return Engine.SceneObject.New(name).transform end

-- Which of the two a DoTween wraps, and that `current` is that one.
local single = DoTween.LocalMoveTo(obj("Single"), Vector3.New(1, 0, 0), 1)
check(single.tweener ~= nil and single.sequence == nil and single.current == single.tweener,
    "a single tween is the tweener and the current one")
check(near(single.tweener:Duration(), 1.00001, 1e-7), "the tween lasts the duration plus the margin")
local seq = DoTween.Sequence()
check(seq.sequence ~= nil and seq.tweener == nil and seq.current == seq.sequence,
    "a sequence is the sequence and the current one")
local jump = DoTween.Jump(obj("Jumper"), Vector3.New(1, 1, 0), 2, 0.2)
check(jump.sequence ~= nil and jump.tweener == nil and jump.target == nil, "a jump wraps a sequence, no target")

-- An endless tween appended to a sequence loops 2147483647 times; killing the sequence kills it.
local endless = DoTween.NoneTo(obj("Endless"), 0.1):Loop(-1)
check(endless.tweener:Loops() == -1, "an endless tween loops -1 times")
seq:Append(endless)
check(endless.tweener:Loops() == 2147483647, "appended, it loops " .. endless.tweener:Loops() .. " times")
seq.current:Kill()
check(not seq.current:IsActive() and not endless.current:IsActive(), "killing the sequence kills what it holds")

-- Settings chained on the tween itself: linear, a delay of 0.1 s, back and forth twice, start and complete.
local mover = obj("Mover")
local moverTween = DoTween.LocalMoveTo(mover, Vector3.New(10, 0, 0), 0.2).tweener
local starts, completes = 0, 0
local chained = moverTween:SetEase(1):SetDelay(0.1):SetLoops(2, 1)
    :OnStart(function() starts = starts + 1 end):OnComplete(function() completes = completes + 1 end)
check(chained == moverTween, "every setting returns the tween")
check(near(moverTween:Delay(), 0.1, 1e-6) and moverTween:Loops() == 2, "delay and loops as set")

-- Paused from the start through `current`, played again later; a twin that was never paused.
local paused, twin = obj("Paused"), obj("Twin")
local pausedMove = DoTween.LocalMoveTo(paused, Vector3.New(10, 0, 0), 0.4)
DoTween.LocalMoveTo(twin, Vector3.New(10, 0, 0), 0.4)
pausedMove.current:Pause()
check(not pausedMove.current:IsPlaying(), "paused")

-- Killed with completion before it ever ran: at its end at once, its kill callback heard.
local killed = obj("Killed")
local kills = 0
local killMove = DoTween.LocalMoveTo(killed, Vector3.New(7, 0, 0), 5)
killMove.tweener:OnKill(function() kills = kills + 1 end)
killMove.tweener:Kill(true)
check(killed.localPosition.x == 7 and kills == 1 and not killMove.tweener:IsActive(),
    "Kill(true) ends at the end: x " .. killed.localPosition.x .. ", kills " .. kills)

-- A sequence built through the engine's own methods: scale, a pause, a callback; a rotation inserted at 0.
local order = {}
local box = obj("Box")
local built = DoTween.Sequence()
local rotate = DoTween.RotateTo(box, Vector3.New(0, 0, 90), 0.05):OnComplete(function() order[#order + 1] = "rotate" end)
built.sequence:Append(DoTween.ScaleTo(box, Vector3.New(2, 2, 2), 0.1).tweener):AppendInterval(0.1)
    :AppendCallback(function() order[#order + 1] = "callback" end):Insert(0, rotate.tweener)
built.current:OnComplete(function() order[#order + 1] = "done" end)
check(near(built.sequence:Duration(), 0.20001, 1e-6), "the built sequence lasts " .. built.sequence:Duration())

local ok, err = pcall(function() moverTween:SetLoops(2, 5) end)
check(not ok and tostring(err):find("unknown loop kind 5", 1, true) ~= nil, "a bad loop kind fails: " .. tostring(err))

StartCoroutine(function()
    while Engine.Time.time < 0.2 do Yield(nil) end
    check(paused.localPosition.x == 0 and not pausedMove.current:IsPlaying(), "a paused tween stays")
    pausedMove.current:Play()
    check(pausedMove.current:IsPlaying(), "played again")
    while Engine.Time.time < 0.5 do Yield(nil) end
    check(near(twin.localPosition.x, 10) and paused.localPosition.x > 1 and paused.localPosition.x < 9,
        string.format("paused time does not count: twin %.3f, paused %.3f", twin.localPosition.x, paused.localPosition.x))
    while Engine.Time.time < 1.0 do Yield(nil) end
    Util.Log(string.format("mover: %.3f starts %d completes %d loops done %d active %s", mover.localPosition.x, starts,
        completes, moverTween:CompletedLoops(), tostring(moverTween:IsActive())))
    check(near(paused.localPosition.x, 10), "the played tween ends at its end")
    Util.Log("built order: " .. table.concat(order, ","))
    Util.Log(string.format("box scale %.3f rotation %.2f", box.localScale.x, box.localEulerAngles.z))
    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
