-- Script components: boot from the first component, the module-name rule, Init, Bind, the life cycle,
-- child lookups and SubGet.
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end

local made, calls = {}, {}
local function record(name) calls[#calls + 1] = name end

-- The dispatcher the host calls.
function MainCall(what, ...)
    if what == "Component" then
        local _, module, component = ...
        made[#made + 1] = module
        if module == "Nothing" then return end             -- no values: the component is destroyed
        if module == "NotATable" then return 42 end        -- stays, unbound
        local t = { module = module, component = component }
        function t._Awake(self) record(self.module .. ":awake") end
        function t._Start(self) record(self.module .. ":start") end
        function t._OnDestroy(self) record(self.module .. ":destroy") end
        function t.LateUpdate(self) self.lates = (self.lates or 0) + 1 end
        return t
    elseif what == "ClassCall" then
        local t, name = ...
        local f = t[name]
        if f then return f(t, select(3, ...)) end
    elseif what == "ClassType" then
        local name = ...
        if name == "AliasForLuaCallback" then return "LuaCallback" end
        if name == "ViaClassTable" then return ClassType("LuaComponentWithLateUpdate") end
        return nil
    end
end

-- The scene's Panel component woke before the manager and booted it; its table is made once Main.lua ran.
local panelObject = Engine.SceneObject.Find("Panel")
local panel = panelObject:GetComponent("LuaComponent")

StartCoroutine(function()
    Yield(nil)
    check(made[1] == "Panel" and panel.inst ~= nil and panel.inst.module == "Panel", "the scene's component was bound")
    check(panel.inst.component == panel, "the table got its component")

    -- Bind on an object that has a script component returns its table, whatever module is passed.
    check(LuaComponent.Bind(panelObject, "Other") == panel.inst, "Bind reuses the existing component")

    -- A null module name becomes "Component"; the empty one uses the object's name without "(Clone)".
    local a = Engine.SceneObject.New("Thing")
    local ta = LuaComponent.Bind(a, nil)
    check(ta.module == "Component" and a:GetComponent("LuaComponent").moduleName == "Component", "nil module")
    local b = Engine.SceneObject.New("Tpl(Clone)")
    check(LuaComponent.Bind(b, "").module == "Tpl", "empty module name: the template's name")
    local c = Engine.SceneObject.New("Other")
    check(LuaComponent.Bind(c, "DEFAULT").module == "Other", "DEFAULT module name")

    -- No values from "Component": the component is destroyed; a non-table: it stays unbound.
    local d = Engine.SceneObject.New("D")
    check(LuaComponent.Bind(d, "Nothing") == nil, "Init returns none")
    local e = Engine.SceneObject.New("E")
    check(LuaComponent.Bind(e, "NotATable") == nil and not IsNull(e:GetComponent("LuaComponent")), "a non-table keeps the component")
    Yield(nil)
    check(IsNull(d:GetComponent("LuaComponent")), "the component without values was destroyed")

    -- Life cycle: _Awake at Init, _Start before the first frame, _OnDestroy at destruction.
    local joined = table.concat(calls, " ")
    check(joined:find("Component:awake", 1, true) and joined:find("Component:start", 1, true), "awake and start: " .. joined)
    Engine.Object.Destroy(a)
    Yield(nil)
    check(table.concat(calls, " "):find("Component:destroy", 1, true), "_OnDestroy")

    -- Child lookups: depth first, any letter case; GetChild by path.
    local deep = panel:GetChildRecursive("DEEPBUTTON", "Deep")
    check(deep ~= nil and deep.component.sceneObject.transform.parent.sceneObject.name == "Body",
        "GetChildRecursive finds the grandchild before the parent's later sibling")
    check(panel:GetChild("Body/DeepButton", "X") == deep, "GetChild by path binds the same object")
    check(panel:GetChild("No/Such", "X") == nil, "GetChild of a missing path")
    -- Letter case is ignored in every script, not only in ASCII.
    local umlaut = panel:GetChildRecursive("äRGER", "Umlaut")
    check(umlaut ~= nil and umlaut.component.sceneObject.name == "Ärger", "GetChildRecursive ignores case beyond ASCII")
    local cyrillic = panel:GetChildRecursive("мОСКВА", "City")
    check(cyrillic ~= nil and cyrillic.component.sceneObject.name == "Москва", "GetChildRecursive in Cyrillic")
    check(panel:GetChildRecursive("Arger", "X") == nil, "a letter with a mark is another letter")

    -- SubGet: by name on this object, a missing child path falls back to this object, ClassType answers.
    check(panel:SubGet("LuaComponent") == panel, "SubGet finds a component by type name")
    local cb = panel:SubGet("No/Child", "LuaCallback")
    check(cb ~= nil and cb.sceneObject == panelObject, "SubGet with a missing child path adds on this object")
    check(panel:SubGet("Body", "AliasForLuaCallback").sceneObject.name == "Body", "SubGet through a ClassType name")
    local late = panel:SubGet("Body", "ViaClassTable")
    check(late ~= nil and late.sceneObject.name == "Body", "SubGet through a ClassType class table")
    check(panel:SubGet("Unknown") == nil, "SubGet of an unknown type")

    -- The late-update variant calls "LateUpdate" after every frame once bound.
    late.moduleName = "Late"
    local lt = late:Init()
    for _ = 1, 3 do Yield(nil) end -- a component added this frame starts (and gets LateUpdate) from the next
    check(lt.lates and lt.lates >= 2, "LateUpdate every frame: " .. tostring(lt.lates))

    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
