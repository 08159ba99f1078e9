-- Clips from a bundle played by the legacy animation component and the animator, in scaled time: transform,
-- colour and active-state curves on an object and its descendants.
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end
local function near(a, b, eps) return math.abs(a - b) < (eps or 1e-3) end

local slide = ResourceManager.LoadAsset("anims", "slide")
local spin = ResourceManager.LoadAsset("anims", "spin")
check(slide ~= nil and near(slide.length, 1) and slide.wrapMode == Engine.WrapMode.Once
      and spin ~= nil and near(spin.length, 0.5) and spin.wrapMode == Engine.WrapMode.Loop, "a clip loads from a bundle")
check(ResourceManager.LoadAsset("anims", "broken") == nil, "a clip naming an unknown property does not load")

local root = Engine.SceneObject.New("Mover")
local arm = Engine.SceneObject.New("Arm")
arm.transform:SetParent(root.transform, false)
local sprite = arm:AddComponent("SpriteRenderer")
local flag = Engine.SceneObject.New("Flag")
flag.transform:SetParent(arm.transform, false)

local anim = root:AddComponent("Animation")
anim.playAutomatically = false
anim:AddClip(slide, "slide")
anim:AddClip(spin)
check(anim:GetClipCount() == 2 and anim:GetState("spin") ~= nil and anim:GetState("nothing") == nil, "states by name")
check(anim:Play("nothing") == false, "Play of an unknown state is false")

StartCoroutine(function()
    Engine.Time.timeScale = 0.5
    check(anim:Play("slide") and anim:IsPlaying("slide") and anim.isPlaying, "Play starts the state")
    check(near(root.transform.localPosition.x, 0) and near(sprite.color.a, 1) and not flag.activeSelf,
          "Play applies the first pose at once")
    local state = anim:GetState("slide")
    local startTime = Engine.Time.time
    local unscaledStart = Engine.Time.unscaledTime
    local start = Engine.Time.unscaledTime
    while state.time < 0.6 and Engine.Time.unscaledTime - start < 15 do WaitForEndOfFrame() end
    local t = state.time
    check(near(t, Engine.Time.time - startTime, 1e-3) and near(t, (Engine.Time.unscaledTime - unscaledStart) * 0.5, 1e-3)
          and near(root.transform.localPosition.x, 10 * t) and near(sprite.color.a, 1 - t) and flag.activeSelf,
          "the clip plays in scaled time")
    while anim.isPlaying and Engine.Time.unscaledTime - start < 15 do WaitForEndOfFrame() end
    check(not anim:IsPlaying("slide") and near(root.transform.localPosition.x, 10) and near(sprite.color.a, 0),
          "a Once clip stops at its last pose")

    Engine.Time.timeScale = 1
    anim:Play("spin")
    local spinState = anim:GetState("spin")
    while spinState.time < 0.6 and Engine.Time.unscaledTime - start < 15 do WaitForEndOfFrame() end
    local wrapped = spinState.time % 0.5
    check(anim:IsPlaying("spin") and near(root.transform.localScale.y, 1 + 4 * wrapped), "a looping clip wraps")
    anim:Stop()
    check(not anim.isPlaying, "Stop ends every state")

    local other = Engine.SceneObject.New("Other")
    local animator = other:AddComponent("Animator")
    animator:AddClip(slide, "Run")
    animator.speed = 2
    animator:SetFloat("speed", 1.5)
    animator:SetBool("grounded", true)
    animator:SetTrigger("jump")
    check(animator:GetFloat("speed") == 1.5 and animator:GetBool("grounded") and animator:GetTrigger("jump")
          and animator:GetInteger("none") == 0, "animator parameters hold their values")
    check(animator:Play("Run", 0, 0.25) and animator.currentState == "Run" and near(other.transform.localPosition.x, 2.5),
          "Play starts a state at a normalised time")
    local before = Engine.Time.time
    WaitForEndOfFrame()
    WaitForEndOfFrame()
    local elapsed = Engine.Time.time - before
    check(near(animator.normalizedTime, 0.25 + 2 * elapsed) and near(other.transform.localPosition.x, 10 * (0.25 + 2 * elapsed)),
          "the animator plays a state at its speed")
    while animator.normalizedTime < 1.2 and Engine.Time.unscaledTime - start < 15 do WaitForEndOfFrame() end
    check(near(other.transform.localPosition.x, 10), "a state over a Once clip holds its last pose")

    Util.Log("anim checks done, " .. failures .. " failed")
    Engine.Application.Quit(failures == 0 and 0 or 3)
end)
