-- Pointer listeners through the fields every component carries, driven by scripted touches.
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

local canvasObject = rect(nil, "Canvas", 0, 0, 800, 600, "Canvas")
local buttonObject, buttonT = rect(canvasObject, "OK", 100, 100, 200, 100, "Image", "Button")
local cardObject, cardT = rect(canvasObject, "Card", 400, 300, 100, 100, "Image")
local followerObject, followerT = rect(canvasObject, "Follower", 600, 100, 100, 100, "Image")

check(not pcall(function() buttonObject:GetComponent("Image").onClick = 5 end)
      and not pcall(function() followerT.onMove = "yes" end), "a wrong value for a pointer field is an argument error")

local clicks, downs, ups, drags = {}, 0, 0, 0
buttonObject:GetComponent("Image").onClick = function(t, e)
    clicks[#clicks + 1] = { t = t, x = e.position.x, y = e.position.y, dragging = e.dragging }
end
buttonT.onDown = function() downs = downs + 1 end
buttonObject:GetComponent("Button").onUp = function() ups = ups + 1 end
buttonT.onDrag = function() drags = drags + 1 end

local offsets = {}
cardT.onMove = function(t, e)
    offsets[#offsets + 1] = { x = e.position.x - t.position.x, y = e.position.y - t.position.y }
end
followerT.onMove = true

local function untilFrame(n) while Engine.Time.frameCount < n do WaitForEndOfFrame() end end

StartCoroutine(function()
    untilFrame(8)
    local c = clicks[1]
    check(#clicks == 1 and c.t == buttonT and c.x == 200 and c.y == 150 and not c.dragging and downs == 1 and ups == 1,
          "onClick set through the image calls with the button's transform and the event")
    untilFrame(15)
    check(#clicks == 1 and drags >= 2 and downs == 2, "a drag over the button fires onDrag and not the click")
    buttonObject:GetComponent("Button").interactable = false
    local upsBefore = ups
    untilFrame(24)
    check(#clicks == 1 and downs == 3 and ups == upsBefore + 1, "a non-interactable button hears down and up but not the click")
    untilFrame(36)
    local steady = #offsets >= 3
    for _, o in ipairs(offsets) do steady = steady and math.abs(o.x - 30) < 1e-3 and math.abs(o.y - 20) < 1e-3 end
    check(steady and math.abs(cardT.position.x - 490) < 1e-3 and math.abs(cardT.position.y - 380) < 1e-3,
          "the card keeps the finger's offset throughout the drag")
    untilFrame(45)
    local p = followerT.position
    check(math.abs(p.x - 680) < 1e-3 and math.abs(p.y - 130) < 1e-3, "onMove = true follows the finger")
    followerT.onMove = false
    untilFrame(55)
    p = followerT.position
    check(math.abs(p.x - 680) < 1e-3 and math.abs(p.y - 130) < 1e-3, "onMove = false stops following")
    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
