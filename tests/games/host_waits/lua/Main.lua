-- Beats and script waits, run with --dt 0.02.
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end
local function frame() return Engine.Time.frameCount end

-- Beat order, self, adding during a beat, removing.
local order = {}
local obj = { name = "obj" }
local function first() order[#order + 1] = "first" end
local function withSelf(self) order[#order + 1] = self.name end
local added = false
local function late() order[#order + 1] = "late" end
local function adder()
    order[#order + 1] = "adder"
    if not added then
        added = true
        UpdateBeat:Add(late) -- runs from the next beat on
    end
end
UpdateBeat:Add(first)
UpdateBeat:Add(withSelf, obj)
UpdateBeat:Add(adder)
local beats = 0
local function watch()
    beats = beats + 1
    if beats == 1 then
        check(table.concat(order, ",") == "first,obj,adder", "first beat: " .. table.concat(order, ","))
    elseif beats == 2 then
        -- "late" was added after this handler, so it runs after it.
        check(table.concat(order, ",") == "first,obj,adder,first,obj,adder", "second beat: " .. table.concat(order, ","))
    elseif beats == 3 then
        check(table.concat(order, ",") == "first,obj,adder,first,obj,adder,late,first,obj,adder",
            "a handler added during a beat runs from the next beat: " .. table.concat(order, ","))
        UpdateBeat:Remove(first)
        UpdateBeat:Remove(withSelf, obj)
        UpdateBeat:Remove(adder)
        UpdateBeat:Remove(late)
    end
end
UpdateBeat:Add(watch)

-- A handler that fails once does not stop the next frames' beats.
local afterFailure = 0
UpdateBeat:Add(function()
    if frame() == 5 then error("beat failure at frame 5") end
    if frame() > 5 then afterFailure = afterFailure + 1 end
end)
local fixedBeats = 0
FixedUpdateBeat:Add(function() fixedBeats = fixedBeats + 1 end)
local lateBeats = 0
LateUpdateBeat:Add(function() lateBeats = lateBeats + 1 end)

-- Waits outside a coroutine raise at the call site.
local ok, err = pcall(WaitForSeconds, 1)
check(not ok and tostring(err):find("inside a coroutine", 1, true), "a wait outside a coroutine: " .. tostring(err))

StartCoroutine(function()
    local f0 = frame()
    Yield(nil)
    check(frame() == f0 + 1, "Yield(nil) waits one frame")

    local t0 = Engine.Time.time
    WaitForSeconds(0.5)
    check(Engine.Time.time - t0 >= 0.5 - 1e-9 and Engine.Time.time - t0 < 0.54, "WaitForSeconds(0.5) in game time")

    Engine.Time.timeScale = 0.5
    local u0, s0 = Engine.Time.unscaledTime, Engine.Time.time
    WaitForSeconds(0.2)
    check(Engine.Time.unscaledTime - u0 >= 0.4 - 1e-9, "scaled time: 0.2 s at half speed takes 0.4 s")
    Engine.Time.timeScale = 1

    local calls = 0
    local wrapped = WrapLuaCoroutine(function()
        calls = calls + 1
        return calls < 3
    end)
    local f1 = frame()
    Yield(wrapped)
    check(calls == 3 and frame() == f1 + 2, "Yield of a wrapped function resumes when it returns false")

    local fixed0 = fixedBeats
    WaitForFixedUpdate()
    check(fixedBeats > fixed0, "WaitForFixedUpdate resumes after a physics step")
    local late0 = lateBeats
    WaitForEndOfFrame()
    check(lateBeats == late0 + 1, "WaitForEndOfFrame resumes after the late beat of the same frame")

    -- A coroutine stopped while it waits is never resumed.
    local resumed = false
    local co = StartCoroutine(function()
        WaitForSeconds(0.1)
        resumed = true
    end)
    StopCoroutine(co)
    StopCoroutine(co) -- not waiting any more: nothing happens
    WaitForSeconds(0.3)
    check(not resumed, "a stopped coroutine is never resumed")

    check(beats >= 3 and #order == 10, "beats ran, removed handlers stopped: " .. #order)
    check(afterFailure > 10, "beats went on after a failing handler")

    -- MessageFunc with a self table, through the message center.
    local target = { total = 0 }
    MessageCenter.Register("add", MessageFunc(function(self, a, b) self.total = self.total + a + b end, target))
    MessageCenter.Post("add", {2, 3})
    MessageCenter.DealMessage()
    check(target.total == 5, "MessageFunc with self receives the values as arguments")

    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
