-- A small game to debug (tests/app/debug/dap_session_test.py drives it; alone, it simply runs to its end):
-- one script component whose LateUpdate counts frames, starts a coroutine, raises an error once and ends the run.
local Hero = require("components.Hero")

function MainCall(what, ...)
    if what == "Component" then
        local _, module, component = ...
        if module == "Hero" then return Hero.New(component) end
    elseif what == "ClassCall" then
        local t, name = ...
        local f = t[name]
        if f then return f(t, select(3, ...)) end
    end
end
