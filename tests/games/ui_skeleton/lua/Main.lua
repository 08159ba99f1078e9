-- A skeleton in the user interface driven from scripts: SpineGraphic's durations, queueing, completion
-- function once per loop and errors; the script component's PlaySpineAni and SpineAddUserEvent.
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end

local done, heard = {}, {}
function MainCall(what, ...)
    if what == "Component" then
        local t = {}
        function t.OnDone(self, entry) done[#done + 1] = entry end
        function t.OnEvent(self, name) heard[#heard + 1] = name end
        return t
    elseif what == "ClassCall" then
        local t, name = ...
        if t[name] then return t[name](t, select(3, ...)) end
    end
end

local function rect(parent, name, x, y, w, h)
    local go = Engine.SceneObject.New(name)
    local t = go:AddComponent("RectTransform")
    if parent then t:SetParent(parent.transform, false) end
    t.anchorMin = Vector2.New(0, 0)
    t.anchorMax = Vector2.New(0, 0)
    t.pivot = Vector2.New(0, 0)
    t.sizeDelta = Vector2.New(w, h)
    t.anchoredPosition = Vector2.New(x, y)
    return go
end

ResourceManager.LoadBundle("hero")
local asset = ResourceManager.LoadAsset("hero", "hero.skel")
check(asset ~= nil, "the skeleton asset loads with its atlas")

local canvasObject = rect(nil, "Canvas", 0, 0, 0, 0)
canvasObject:AddComponent("Canvas")
local component = canvasObject:AddComponent("LuaComponent")
component:Init()

local heroObject = rect(canvasObject, "Hero", 400, 300, 20, 20)
heroObject:AddComponent("SkeletonGraphic").skeletonDataAsset = asset
check(heroObject:GetComponent("SkeletonGraphic").skeletonDataAsset == asset, "the graphic keeps the asset it was given")
local spine = heroObject:AddComponent("SpineGraphic")
check(spine.anim ~= nil, "SpineGraphic found the skeleton graphic")
check(math.abs(spine:SetAnim("wave", false) - 1) < 1e-6, "SetAnim returns the duration")
spine:AddAnim("short", true)
spine:AddAnim("long", false)
local ok, err = pcall(spine.SetAnim, spine, "fly", true)
check(not ok and tostring(err):find('has no animation "fly"', 1, true) ~= nil, "an unknown animation fails: " .. tostring(err))
spine:SetSlot("hat", false)
spine:SetColor(1, 0.5, 0.5)
spine:SetOpacity(0.5)

local loops = 0
check(math.abs(spine:SetAnim("short", true, function() loops = loops + 1 end) - 0.5) < 1e-6, "SetAnim with a function")

local otherObject = rect(canvasObject, "Other", 100, 100, 20, 20)
otherObject:AddComponent("SkeletonGraphic").skeletonDataAsset = asset
component:SpineAddUserEvent(otherObject.transform, "OnEvent")
component:PlaySpineAni(otherObject.transform, "wave", false, "OnDone")
component:PlaySpineAni(nil, "wave", false, "OnDone") -- a missing graphic adds nothing

StartCoroutine(function()
    while Engine.Time.time < 1.15 do Yield(nil) end
    check(loops == 2, "the completion function ran once per loop: " .. loops)
    check(#done == 1 and done[1].animationName == "wave", "PlaySpineAni heard the completion with its entry")
    check(heard[1] == "begin" and heard[2] == "step" and #heard == 2, "the user events by name: " .. table.concat(heard, ","))
    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
