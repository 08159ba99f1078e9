-- Waits on a routine that ends in its first step still go on: the coroutine is not left suspended for ever.
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end

local reached = {}
local function after(name, body)
    StartCoroutine(function()
        body()
        reached[name] = true
    end)
end

after("a function that returns false at once", function() Yield(WrapLuaCoroutine(function() return false end)) end)
after("a function that returns nil at once", function() Yield(WrapLuaCoroutine(function() end)) end)
after("no function", function() Yield(WrapLuaCoroutine(nil)) end)
after("twice in a row", function()
    Yield(WrapLuaCoroutine(nil))
    Yield(WrapLuaCoroutine(function() return false end))
end)
after("a later wait still suspends", function()
    Yield(WrapLuaCoroutine(nil))
    local f0 = Engine.Time.frameCount
    Yield(nil)
    check(Engine.Time.frameCount == f0 + 1, "Yield(nil) after an at-once wait still waits a frame")
end)

local stopped = false
local co = StartCoroutine(function()
    Yield(WrapLuaCoroutine(nil))
    WaitForSeconds(0.1)
    stopped = true
end)
StopCoroutine(co) -- it waits for the seconds now: it never goes on

StartCoroutine(function()
    WaitForSeconds(0.3)
    for _, name in ipairs({"a function that returns false at once", "a function that returns nil at once",
                           "no function", "twice in a row", "a later wait still suspends"}) do
        check(reached[name], "Yield of a routine that ends at once goes on: " .. name)
    end
    check(not stopped, "a coroutine stopped after an at-once wait is never resumed")
    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
