-- Localised texts through the transform's text_id, and the background tap effect, driven by scripted touches.
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end
function MainCall(...) return nil end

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
    return go, t
end

local canvasObject, canvasRect = rect(nil, "Canvas", 0, 0, 800, 600, "Canvas")
local effect = canvasObject:AddComponent("ClickEffect")
effect.rect = canvasRect
local buttonObject = rect(canvasObject, "OK", 100, 100, 200, 80, "Image", "Button")
local presses = 0
buttonObject:GetComponent("Button").clickEvent:AddListener(function() presses = presses + 1 end)

-- The waves under the canvas: copies of the "ClickEffect" template.
local function waves()
    local n = 0
    for i = 0, canvasRect.childCount - 1 do
        if canvasRect:GetChild(i).name:find("ClickEffect", 1, true) then n = n + 1 end
    end
    return n
end
local backgroundTaps = {}
function ClickBackground(...)
    backgroundTaps[#backgroundTaps + 1] = { n = select("#", ...), time = Engine.Time.time, waves = waves() }
end

UILanguage.SetLanguageType(2)
local _, a = rect(canvasObject, "A", 0, 300, 100, 30, "Text")
local _, b = rect(canvasObject, "B", 0, 340, 100, 30, "Text")
a.text_id = 1
b.text = "before"
b.text_id = 2
check(a.text == "one-2" and b.text == "two-2" and a.text_id == 1, "text_id fills the text in the current language")
UILanguage.SetLanguageType(3)
check(a.text == "one-3", "a language change refills the living widgets")
check(b.text == "two-2", "an empty text keeps the widget's text")
a.text = "mine"
UILanguage.SetLanguageType(3)
check(a.text == "mine" and Engine.Preferences.GetInt("LanguageType", 0) == 3, "the same language again changes nothing")

StartCoroutine(function()
    -- The scripted touches end at frame 16 (0.32 s of game time): look after them.
    while Engine.Time.time < 0.6 do WaitForEndOfFrame() end
    check(presses == 1 and #backgroundTaps == 2 and backgroundTaps[1].waves == 1, "a tap on the button shows no wave")
    check(backgroundTaps[2] ~= nil and backgroundTaps[2].waves == 2, "each background tap shows a wave")
    while Engine.Time.time < 1.2 do WaitForEndOfFrame() end
    check(waves() == 0, "the waves are gone after 0.67 s")
    check(#backgroundTaps == 2 and backgroundTaps[1].n == 0, "each background tap calls ClickBackground once, at touch begin")
    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
