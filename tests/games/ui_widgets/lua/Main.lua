-- The user-interface widgets from scripts: built by name, wired through their events, driven by scripted
-- touches and typed text.
local failures = 0
local function check(cond, what)
    if cond then
        Util.Log("ok " .. what)
    else
        failures = failures + 1
        Util.LogError("FAIL " .. what)
    end
end

function MainCall(...) return nil end

-- A rectangle at (x, y) from the bottom left of its parent, w by h.
local function rect(parent, name, x, y, w, h, ...)
    local go = Engine.SceneObject.New(name)
    local first
    for _, kind in ipairs({...}) do
        local c = go:AddComponent(kind)
        first = first or c
    end
    local t = go:AddComponent("RectTransform")
    if parent then t:SetParent(parent.transform, false) end
    t.anchorMin = Vector2.New(0, 0)
    t.anchorMax = Vector2.New(0, 0)
    t.pivot = Vector2.New(0, 0)
    t.sizeDelta = Vector2.New(w, h)
    t.anchoredPosition = Vector2.New(x, y)
    return go, first
end

local canvasObject, canvas = rect(nil, "Canvas", 0, 0, 0, 0, "Canvas")
check(canvas.renderMode == 0, "an overlay canvas")

local buttonObject = rect(canvasObject, "OK", 100, 100, 200, 80, "Image", "Button")
local button = buttonObject:GetComponent("Button")
local image = buttonObject:GetComponent("Image")
check(button.interactable == true and image.raycastTarget == true, "button state under plain names")
check(button.targetGraphic == image, "the button tints its own image")
image.color = Color.New(1, 0, 0, 1)
check(image.color.r == 1 and image.color.g == 0, "colour round trip")
local ok, err = pcall(function() image.sprite = "no/such/sprite" end)
check(not ok and tostring(err):find("no sprite asset named", 1, true) ~= nil, "an unknown sprite name is an error: " .. tostring(err))
-- Values of the wrong kind are script errors that name the field; nothing changes.
local function fails(f, want, what)
    local ok2, e = pcall(f)
    check(not ok2 and tostring(e):find(want, 1, true) ~= nil, what .. ": " .. tostring(e))
end
fails(function() image.color = "red" end, "Graphic.color", "a colour must be a colour")
fails(function() button.targetGraphic = button end, "Graphic", "a target graphic must be a graphic")
fails(function() buttonObject:AddComponent("NoSuchWidget") end, "NoSuchWidget", "an unknown component type")
fails(function() Engine.Sprite.Create(nil, Engine.Rect.New(0, 0, 1, 1)) end, "no texture", "a sprite needs a texture")
check(image.color.r == 1 and button.targetGraphic == image, "the failed writes changed nothing")
local clicks = 0
button.clickEvent:AddListener(function(...) clicks = clicks + 1; check(select("#", ...) == 0, "a click carries no values") end)

local toggleObject = rect(canvasObject, "Sound", 400, 100, 60, 60, "Image", "Toggle")
local toggle = toggleObject:GetComponent("Toggle")
local toggled = {}
toggle.onValueChanged:AddListener(function(on) toggled[#toggled + 1] = on end)

local sliderObject = rect(canvasObject, "Volume", 100, 300, 200, 20, "Image", "Slider")
local slider = sliderObject:GetComponent("Slider")
slider.maxValue = 100
local slid = {}
slider.onValueChanged:AddListener(function(v) slid[#slid + 1] = v end)

local fieldObject = rect(canvasObject, "Name", 400, 300, 300, 40, "Image", "InputField")
local field = fieldObject:GetComponent("InputField")
local _, label = rect(fieldObject, "Text", 0, 0, 300, 40, "Text")
label.fontSize = 20
label.alignment = 3
field.textComponent = label
local typed, ended = {}, {}
field.onValueChanged:AddListener(function(s) typed[#typed + 1] = s end)
field.onEndEdit:AddListener(function(s) ended[#ended + 1] = s end)

local viewObject = rect(canvasObject, "Scroll View", 100, 400, 200, 150, "Image", "Mask", "ScrollRect")
local scroll = viewObject:GetComponent("ScrollRect")
local contentObject = rect(viewObject, "Content", 0, 0, 200, 600)
local content = contentObject.transform
content.anchorMin = Vector2.New(0, 1)
content.anchorMax = Vector2.New(0, 1)
content.pivot = Vector2.New(0, 1)
content.anchoredPosition = Vector2.New(0, 0)
scroll.content = content
scroll.horizontal = false
scroll.inertia = false
local scrolled = {}
scroll.onValueChanged:AddListener(function(p) scrolled[#scrolled + 1] = p end)
check(math.abs(scroll.normalizedPosition.y - 1) < 1e-4, "the list starts at the top")

UpdateBeat:Add(function()
    if Engine.Time.frameCount ~= 40 then return end
    check(clicks == 2, "two clicks, and the drag was none: " .. clicks)
    check(#toggled == 1 and toggled[1] == true and toggle.isOn == true, "the tap turned the toggle on")
    check(#slid == 2 and math.abs(slid[1] - 25) < 1e-3 and math.abs(slid[2] - 75) < 1e-3,
          "the slider followed the press and the drag: " .. table.concat(slid, ","))
    check(math.abs(slider.value - 75) < 1e-3, "the slider's value")
    check(table.concat(typed, ",") == "h,hi", "typed text: " .. table.concat(typed, ","))
    check(#ended == 1 and ended[1] == "hi" and field.text == "hi" and label.text == "hi", "editing ended with the return key")
    check(#scrolled > 0 and scrolled[#scrolled].y < 1 and content.anchoredPosition.y > 0,
          "the drag scrolled the list up")
    local es = Engine.EventSystem.current
    check(es ~= nil and es.pixelDragThreshold == 10, "the event system answers")
    check(es.currentSelectedObject == buttonObject, "the last pressed control is selected")
    local e = Engine.PointerEventData.New()
    check(e.pointerId == 0 and e.dragging == false and e.clickCount == 0, "a pointer-event record reads")
    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
