-- The game's first script. The host asks the scripts for everything through MainCall: "Component" when a
-- script component needs its table, "ClassCall" when it forwards a moment of its life (_Awake, _Start, ...).
function MainCall(what, ...)
    if what == "Component" then
        local _, module, component = ...
        return require(module).New(component)
    elseif what == "ClassCall" then
        local t, name = ...
        local f = t[name]
        if f then return f(t, select(3, ...)) end
    end
end

Util.Log("hello: Main.lua ran")
