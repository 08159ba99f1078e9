-- Tweens from scripts in simulated time (frames of 0.02 s): the counter rule, a timer of no length, loops
-- back and forth, a sequence with an inserted tween and completion order, the endless incremental spinner,
-- fades on a text mesh, callbacks with the DoTween itself, and the error of a world move without a camera.
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end
local function near(a, b, eps) return math.abs(a - b) <= (eps or 1e-3) end
local function obj(name) return Engine.SceneObject.New(name).transform end

-- The counter: its setter hears 1, 2, 3 once each, never 0.
local counted = {}
DoTween.To(obj("Counter"), 0, 3, 1, function(v) counted[#counted + 1] = v end)

-- A timer of no length completes on the next update, handing back its DoTween.
local timerArgs = {}
local timer = DoTween.NoneTo(obj("Timer"), 0):OnComplete(function(d) timerArgs[#timerArgs + 1] = d end)
check(#timerArgs == 0, "the timer waits for the tween phase")

-- Back and forth twice over 0.5 s (+ the margin): ends where it began; local z is kept.
local mover = obj("Mover")
mover.localPosition = Vector3.New(0, 0, 2)
local steps = 0
local moveTween = DoTween.LocalMoveTo(mover, Vector3.New(10, 4, 5), 0.5):Loop(2, 1)
    :OnStepComplete(function() steps = steps + 1 end)

-- A sequence: scale, then a wait, with a rotation inserted at its start.
local order = {}
local box = obj("Box")
local seq = DoTween.Sequence()
seq:Append(DoTween.ScaleTo(box, Vector3.New(2, 2, 2), 0.2):OnComplete(function() order[#order + 1] = "scale" end))
   :Append(DoTween.NoneTo(box, 0.1):OnComplete(function() order[#order + 1] = "wait" end))
   :Insert(DoTween.RotateTo(box, Vector3.New(0, 0, 90), 0.1):OnComplete(function() order[#order + 1] = "rotate" end))
   :OnComplete(function(d) order[#order + 1] = (d == seq) and "sequence" or "other" end)

-- The spinner: +3 degrees per 0.01 s (+ the margin), each step adding to the last, without end.
local spinner = obj("Spinner")
local spin = DoTween.RotateBy(spinner, Vector3.New(0, 0, 3), 0.01):Loop(-1, 2)

-- A fade of a text mesh keeps the colour it had when the tween was made.
local label = Engine.SceneObject.New("Label")
local text = label:AddComponent("TextMesh")
text.color = Color.New(0.2, 0.4, 0.6, 1)
DoTween.FadeTo(label.transform, 128, 0.4)

-- Still running, with a script callback, when the game quits: the shell ends cleanly.
local updates = 0
DoTween.ScaleBy(obj("Pulse"), Vector3.New(1, 1, 1), 0.3):Loop(-1, 1):OnUpdate(function() updates = updates + 1 end)

local ok, err = pcall(DoTween.MoveTo, mover, Vector3.New(1, 1, 1), 1)
check(not ok and tostring(err):find("UICamera", 1, true) ~= nil, "a world move without UICamera fails: " .. tostring(err))

StartCoroutine(function()
    while Engine.Time.time < 0.21 do Yield(nil) end
    text.color = Color.New(1, 0, 0, text.color.a)
    Util.Log(string.format("spinner after ten tween updates: %.2f", spinner.localEulerAngles.z))
    while Engine.Time.time < 1.1 do Yield(nil) end
    Util.Log("counter: " .. table.concat(counted, ","))
    Util.Log("timer calls: " .. #timerArgs .. (timerArgs[1] == timer and " (itself)" or " (another)"))
    Util.Log(string.format("mover: %.3f %.3f %.3f steps %d complete %s", mover.localPosition.x, mover.localPosition.y,
        mover.localPosition.z, steps, tostring(moveTween:IsComplete())))
    Util.Log("sequence order: " .. table.concat(order, ","))
    Util.Log(string.format("box scale %.3f rotation %.2f", box.localScale.x, box.localEulerAngles.z))
    Util.Log(string.format("label colour %.3f %.3f %.3f %.4f", text.color.r, text.color.g, text.color.b, text.color.a))
    check(spin:IsPlaying() and not spin:IsComplete(), "the spinner still turns")
    check(updates == 54, "the pulse heard every tween update: " .. updates)
    spin:Kill()
    check(not spin:IsPlaying(), "killed")
    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
