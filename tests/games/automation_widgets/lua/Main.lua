-- A small screen of widgets for the automation client to drive (tests/app/automation/drive_widgets.py):
-- a red button "OK" whose clicks count into the text "Status", an input field "Name", an inactive object
-- "Secret", a slider "Volume" (0 to 100), and the global function Greet for the client to call. Alone it just runs its frames.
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

function MainCall() return nil end

local canvasObject = rect(nil, "Canvas", 0, 0, 0, 0, "Canvas")
local okObject = rect(canvasObject, "OK", 100, 100, 200, 80, "Image", "Button")
okObject:GetComponent("Image").color = Color.New(1, 0, 0, 1)
local statusObject = rect(canvasObject, "Status", 400, 500, 300, 40, "Text")
local status = statusObject:GetComponent("Text")
status.fontSize = 20
status.text = "clicks: 0"
local clicks = 0
okObject:GetComponent("Button").clickEvent:AddListener(function()
    clicks = clicks + 1
    status.text = "clicks: " .. clicks
end)

local fieldObject = rect(canvasObject, "Name", 400, 300, 300, 40, "Image", "InputField")
local field = fieldObject:GetComponent("InputField")
local labelObject = rect(fieldObject, "Text", 0, 0, 300, 40, "Text")
local label = labelObject:GetComponent("Text")
label.fontSize = 20
field.textComponent = label

local sliderObject = rect(canvasObject, "Volume", 100, 300, 200, 20, "Image", "Slider")
sliderObject:GetComponent("Slider").maxValue = 100

local secret = rect(canvasObject, "Secret", 600, 100, 50, 50, "Image")
secret:SetActive(false)

function Greet(name, n)
    return "hello " .. tostring(name), n * 2
end

Util.Log("automation widgets ready")
