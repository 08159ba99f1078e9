-- Script components wired to widgets: a touch on a toggle reaches the table's function through "ClassCall".
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end

local events = {}
function MainCall(what, ...)
    if what == "Component" then
        local _, module = ...
        local t = { module = module }
        function t.OnSound(self, isOn, transform) events[#events + 1] = { isOn = isOn, transform = transform } end
        function t.OnSlide(self, value) self.slid = value end
        function t.OnEnd(self, text) self.ended = text end
        return t
    elseif what == "ClassCall" then
        local t, name = ...
        if t[name] then return t[name](t, select(3, ...)) end
    end
end

local function rect(parent, name, x, y, w, h, ...)
    local go = Engine.SceneObject.New(name)
    for _, kind in ipairs({...}) do go:AddComponent(kind) end
    local t = go:AddComponent("RectTransform")
    if parent then t:SetParent(parent.transform, false) end
    t.anchorMin = Vector2.New(0, 0)
    t.anchorMax = Vector2.New(0, 0)
    t.pivot = Vector2.New(0, 0)
    t.sizeDelta = Vector2.New(w, h)
    t.anchoredPosition = Vector2.New(x, y)
    return go
end

local canvasObject = rect(nil, "Canvas", 0, 0, 0, 0, "Canvas")
local panel = LuaComponent.Bind(canvasObject, "Panel")
local component = canvasObject:GetComponent("LuaComponent")
local toggleObject = rect(canvasObject, "Sound", 400, 100, 60, 60, "Image", "Toggle")
local toggle = toggleObject:GetComponent("Toggle")
toggle.isOn = false
component:TogAddListener(toggle, "OnSound")
component:TogAddListener(toggle, "OnSound") -- twice: each event calls the function twice
component:TogAddListener(nil, "OnSound")    -- a missing widget adds nothing
local slider = rect(canvasObject, "Volume", 100, 300, 300, 40, "Slider"):GetComponent("Slider")
component:SliderAddListener(slider, "OnSlide")

StartCoroutine(function()
    while Engine.Time.frameCount < 8 do Yield(nil) end
    check(#events == 2, "the touch toggled once, heard twice: " .. #events)
    check(events[1] and events[1].isOn == true and events[1].transform == toggleObject.transform,
        "the new state and the toggle's transform")
    slider.value = 0.25
    check(panel.slid and math.abs(panel.slid - 0.25) < 1e-6, "the slider's value reached the table")
    component.inst = nil -- a toggle event after the table was cleared calls nothing
    toggle.isOn = false
    check(#events == 2, "no table, no call")
    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
