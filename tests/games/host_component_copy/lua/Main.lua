-- Copying a live, bound object: the copy gets a script table of its own from the dispatcher, and its life
-- cycle reaches that table, not the original's.
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end

local made = {}
function MainCall(what, ...)
    if what == "Component" then
        local _, module, component = ...
        local t = { module = module, component = component, starts = 0 }
        function t._Start(self) self.starts = self.starts + 1 end
        made[#made + 1] = t
        return t
    elseif what == "ClassCall" then
        local t, name = ...
        local f = t[name]
        if f then return f(t, select(3, ...)) end
    end
end

StartCoroutine(function()
    local row = Engine.SceneObject.New("Row")
    local rowTable = LuaComponent.Bind(row, "")
    Yield(nil)
    check(#made == 1 and rowTable.starts == 1, "the template row is bound and started")

    -- Copy the scene object, and copy through its component.
    local copy = Engine.Object.Instantiate(row)
    local viaComponent = Engine.Object.Instantiate(row:GetComponent("LuaComponent"))
    Yield(nil)
    Yield(nil)
    local copyComponent = copy:GetComponent("LuaComponent")
    check(#made == 3, "each copy asked the dispatcher for a table: " .. #made)
    check(copyComponent.inst ~= nil and copyComponent.inst ~= rowTable, "the copy has a table of its own")
    check(copyComponent.inst and copyComponent.inst.component == copyComponent, "the copy's table holds the copy")
    check(copyComponent.inst and copyComponent.inst.module == "Row", "the copy's module is the template's name")
    check(viaComponent.inst ~= nil and viaComponent.inst ~= rowTable and viaComponent.inst.component == viaComponent,
        "a copy made through the component has its own table")
    check(rowTable.starts == 1, "the original's table started once: " .. rowTable.starts)
    check(copyComponent.inst and copyComponent.inst.starts == 1, "the copy's table got its _Start")
    check(rowTable.component == row:GetComponent("LuaComponent"), "the original's table still holds the original")

    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
