-- The tutorial guide over a white screen, captured twice (rectangular, then round hole) for check.py to read
-- the pictures; then scripted touches through the mask.
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end
function MainCall(...) return nil end

local function rect(parent, name, x, y, w, h, ...)
    local go = Engine.SceneObject.New(name)
    local t = go:AddComponent("RectTransform")
    if parent then t:SetParent(parent.transform, false) end
    t.anchorMin = Vector2.New(0, 0)
    t.anchorMax = Vector2.New(0, 0)
    t.pivot = Vector2.New(0, 0)
    t.sizeDelta = Vector2.New(w, h)
    t.anchoredPosition = Vector2.New(x, y)
    for _, kind in ipairs({...}) do go:AddComponent(kind) end
    return go, t
end

-- The root canvas keeps its centre as its origin, as the overlay's root does.
local canvasObject, canvasT = rect(nil, "UIRoot", 0, 0, 400, 300, "Canvas")
canvasT.pivot = Vector2.New(0.5, 0.5)
rect(canvasObject, "Back", 0, 0, 400, 300, "Image")
local targetObject = rect(canvasObject, "Target", 50, 50, 100, 50, "Image", "Button")
targetObject:GetComponent("Image").color = Color.New(0, 1, 0, 1)
local besideObject = rect(canvasObject, "Beside", 250, 50, 100, 50, "Image", "Button")
local targetClicks, besideClicks = 0, 0
targetObject:GetComponent("Button").clickEvent:AddListener(function() targetClicks = targetClicks + 1 end)
besideObject:GetComponent("Button").clickEvent:AddListener(function() besideClicks = besideClicks + 1 end)

local broken = Engine.Object.Instantiate(ResourceManager.LoadAsset("guide", "GuideNoMaterial"), canvasT)
check(not pcall(function() broken:GetComponent("GuidePanel"):Guide(targetObject, GuideType.Rect) end),
      "an overlay without materials refuses to guide")
Engine.Object.Destroy(broken)

local overlay = Engine.Object.Instantiate(ResourceManager.LoadAsset("guide", "GuideOverlay"), canvasT)
local panel = overlay:GetComponent("GuidePanel")
local mask = overlay:GetComponent("Image")

local dataDir = Engine.Application.persistentDataPath
local function capture(copyTo)
    local got
    Util.CaptureScreen(function(tex)
        got = tex
        Util.WriteBytes(dataDir .. "/" .. copyTo, Util.ReadBytes(dataDir .. "/ScreenShot.png"))
    end)
    while not got and Engine.Time.time < 5 do WaitForEndOfFrame() end
    return got
end
local function untilFrame(n) while Engine.Time.frameCount < n do WaitForEndOfFrame() end end

StartCoroutine(function()
    WaitForEndOfFrame() -- the broken overlay is gone at the end of the first frame
    panel:Guide(targetObject, GuideType.Rect)
    panel:SetFinger(false, Vector3.New(0, 0, 0))
    local m = mask.material
    local c = m:GetVector("_Center")
    check(m:GetFloat("_SliderX") == 50 and m:GetFloat("_SliderY") == 25 and c.x == -100 and c.y == -75,
          "the guide's parameters come from the target")
    local tex = capture("rect.png")
    check(tex ~= nil and tex.width == 400 and tex.height == 300, "the capture hands over a texture of the screen's size")

    panel:Guide(targetObject, GuideType.Circle)
    capture("circle.png")

    Util.RemoveFile(dataDir .. "/ScreenShot.png")
    local ok = pcall(Util.CaptureScreen)
    local start = Engine.Time.time
    while not Util.HasFile(dataDir .. "/ScreenShot.png") and Engine.Time.time < start + 1 do WaitForEndOfFrame() end
    check(not ok and Util.HasFile(dataDir .. "/ScreenShot.png"), "a capture without a callback raises and still writes the picture")

    local p = Util.ScreenToUIPoint(Vector2.New(300, 75))
    local i, ii = Util.GetTextWidth("default", "i", 20), Util.GetTextWidth("default", "ii", 20)
    check(p.x == 100 and p.y == -75 and i > 0 and ii == 2 * i and Util.canvas == canvasObject:GetComponent("Canvas"),
          "screen points and text widths are reachable from scripts")

    untilFrame(22)
    check(targetClicks == 1, "a touch inside the hole reaches the target")
    untilFrame(25)
    check(besideClicks == 0, "a touch on another control under the mask is swallowed")
    untilFrame(28)
    check(targetClicks == 1, "a touch inside the circle but outside the target is swallowed")
    local calls = 0
    panel:SetClickFunc(function(...) calls = calls + 1 + select("#", ...) end)
    untilFrame(32)
    check(calls == 1 and targetClicks == 1, "with a click function a touch inside calls it once instead of reaching the target")
    untilFrame(35)
    check(calls == 1 and targetClicks == 2, "the next touch inside reaches the target again")

    untilFrame(36)
    local passing = rect(canvasObject, "Passing", 250, 200, 100, 50, "Image", "Button")
    passing.transform:SetSiblingIndex(1)
    panel:Guide(passing, GuideType.Rect)
    Engine.Object.Destroy(passing)
    untilFrame(43)
    panel:SetFinger(true, Vector3.New(0, 0, 0))
    panel:SetDesc("gone", Vector2.New(100, 40), Vector3.New(0, 30, 0), true)
    panel:Guide(targetObject, GuideType.Rect)
    check(besideClicks == 0 and mask.material:GetFloat("_SliderX") == 50, "a target destroyed while highlighted ends cleanly")

    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
