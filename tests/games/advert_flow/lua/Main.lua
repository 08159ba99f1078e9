-- Rewarded adverts as scripts see them, against the sandbox advert SDK: a placement never registered and one
-- not loaded yet report reason 1, a showing with its reward then its closing, one closed before the reward,
-- and one whose video fails (reason 3).
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end

local calls = {}
function ADShowError(id, reason, name) calls[#calls + 1] = "error " .. id .. " " .. tostring(reason) .. " " .. name end
function ADShowReward(id, impression, name) calls[#calls + 1] = "reward " .. id .. " " .. impression .. " " .. name end
function ADClose(id) calls[#calls + 1] = "close " .. id end

local function countInLog(fragment)
    local f = io.open(os.getenv("HEARTH_TEST_LOG"), "rb")
    if not f then return 0 end
    local text = f:read("*a")
    f:close()
    local n, from = 0, 1
    while true do
        local s, e = text:find(fragment, from, true)
        if not s then return n end
        n, from = n + 1, e + 1
    end
end

local function waitUntil(cond)
    local start = os.time()
    while not cond() do
        if os.time() - start > 30 then return false end
        WaitForEndOfFrame()
    end
    return true
end

local function take()
    local got = table.concat(calls, "; ")
    calls = {}
    return got
end

local ads = Engine.SceneObject.New("Ads"):AddComponent("ToponManager")
check(ToponManager.instance == ads, "the component is the instance")

StartCoroutine(function()
    ads:AddAutoLoadAdPlacementID("a|b")
    ads:ShowAutoAd("never", "shop")
    ads:ShowAutoAd("a", "early")
    check(take() == "error never 1 shop; error a 1 early", "not registered, and not loaded yet: reason 1 at once")

    check(waitUntil(function() return countInLog("Developer callback onAdLoad :a") == 1 end), "a loads")
    check(waitUntil(function() return countInLog("onAdLoadFail :b--erg.code:4001--msg:no fill") == 1 end), "b does not")

    ads:ShowAutoAd("a", "daily")
    check(ads.placementName == "daily", "the name of the showing is kept")
    check(waitUntil(function() return #calls == 2 end), "the showing ends")
    check(take() == "reward a sandbox-imp-1 daily; close a", "the reward, then the closing")

    check(waitUntil(function() return countInLog("Developer callback onAdLoad :a") == 2 end), "a loads again")
    ads:ShowAutoAd("a", "bonus")
    check(waitUntil(function() return #calls == 1 end) and take() == "close a", "closed before the reward: the closing alone")

    check(waitUntil(function() return countInLog("Developer callback onAdLoad :a") == 3 end), "a loads a third time")
    ads:ShowAutoAd("a", "third")
    check(waitUntil(function() return #calls == 1 end) and take() == "error a 3 third", "a video that fails: reason 3")

    -- A few more frames: nothing else arrives.
    for _ = 1, 10 do WaitForEndOfFrame() end
    check(#calls == 0, "no late outcome")
    Util.Log("advert checks done, " .. failures .. " failed")
    Engine.Application.Quit(failures == 0 and 0 or 3)
end)
