-- The loading screen from scripts, run with --dt 0.02: full screen from its creation, the bar's creep, the
-- first load remembered, hiding, light mode's grace, the screenshot variant, DoSlider, AppendText.
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end
function MainCall(...) return nil end
local function near(a, b, tol) return math.abs(a - b) <= tol end

-- Before the screen exists.
check(not UILoading.IsLoading() and UILoading.instance == nil, "no loading screen before its object is active")
local ok, err = pcall(UILoading.DoSlider, 50, 1)
check(not ok and tostring(err):find("no loading screen", 1, true) ~= nil, "DoSlider without a screen fails: " .. tostring(err))
check(pcall(UILoading.Show, "x", true) and pcall(UILoading.Hide) and not UILoading.IsLoading(),
      "Show and Hide without a screen do nothing")

Engine.Object.Instantiate(ResourceManager.LoadAsset("ui", "loading"))
local l = UILoading.instance
check(l ~= nil and UILoading.IsLoading() and l.isFullScreen, "the screen shows full screen from its creation")
check(l.slider.value == 0 and l.sliderText.text == "0%", "the bar starts at 0%")
local sb = UILoading.AppendText("step 1;")
UILoading.AppendText("step 2")
check(sb == UILoading.sb and sb:ToString() == "step 1;step 2" and l.testText.text == "step 1;step 2",
      "AppendText collects into the one builder and shows it")

local function waitHidden(limit)
    local t0 = Engine.Time.time
    while UILoading.IsLoading() and Engine.Time.time - t0 < limit do WaitForEndOfFrame() end
    return Engine.Time.time - t0
end

StartCoroutine(function()
    WaitForSeconds(1.2)
    check(l.TipsLabel.text == "กำลังโหลด", "the tip is Thai in language 3")
    local v = l.slider.value
    check(v > 0 and v < 10, "the bar creeps towards 10: " .. v)
    local t0 = Engine.Time.time
    UILoading.Hide()
    check(near(Engine.Preferences.GetFloat("loadingTime", 0), t0, 0.03) and l.loadingTime == -2,
          "the first load is remembered: " .. Engine.Preferences.GetFloat("loadingTime", 0))
    local took = waitHidden(3)
    check(not UILoading.IsLoading() and near(took, 2 - v / 50, 0.05), "hiding takes 2 - value/50 s: " .. took)
    check(l.slider.value == 0 and l.sliderText.text == "0%", "hidden, the bar is back at 0")

    UILoading.Show("", false)
    check(UILoading.IsLoading() and not l.isFullScreen, "light mode")
    WaitForSeconds(0.4)
    check(not l.loading.sceneObject.activeSelf, "no spinner in the first 0.5 s")
    WaitForSeconds(0.2)
    check(l.loading.sceneObject.activeSelf, "the spinner after 0.5 s")
    UILoading.Hide()
    WaitForEndOfFrame()
    WaitForEndOfFrame()
    check(not UILoading.IsLoading(), "light mode goes at the end of the frame")

    local called, values = 0, -1
    UILoading.ShowWithScreenShot(function(...) called = called + 1; values = select("#", ...) end, "shot", true)
    check(called == 0, "the capture answers later")
    WaitForEndOfFrame()
    WaitForEndOfFrame()
    check(called == 1 and values == 0, "the callback runs once, with no values")
    local pic = l.screenshot.texture
    check(UILoading.IsLoading() and pic ~= nil and pic.width == 800 and pic.height == 600,
          "the captured screen is under the loading screen")
    check(not l.background.enabled and l.TipsLabel.text == "shot", "the background gives way to the picture")

    UILoading.DoSlider(0, 100, 0.5)
    WaitForSeconds(0.6)
    check(l.slider.value == 100 and l.sliderText.text == "100%", "DoSlider runs the bar")
    UILoading.Hide()
    check(not UILoading.IsLoading() and l.screenshot.texture == nil, "at 100 the screen goes within Hide")
    UILoading.Hide()
    check(not UILoading.IsLoading(), "Hide while hidden does nothing")

    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
