-- Rewarded adverts when the host application owns the advert SDK (the external host peer on --host-socket):
-- the same three outcomes reach scripts from the host's messages, and a malformed message is only logged.
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end

local calls = {}
function ADShowError(id, reason, name) calls[#calls + 1] = "error " .. id .. " " .. tostring(reason) .. " " .. name end
function ADShowReward(id, impression, name) calls[#calls + 1] = "reward " .. id .. " " .. impression .. " " .. name end
function ADClose(id) calls[#calls + 1] = "close " .. id end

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

StartCoroutine(function()
    ads:AddAutoLoadAdPlacementID("a|b")
    ads:ShowAutoAd("never", "shop")
    check(take() == "error never 1 shop", "a placement the host never loaded: reason 1")
    WaitForEndOfFrame()
    WaitForEndOfFrame()
    ads:ShowAutoAd("b", "unfilled")
    check(take() == "error b 1 unfilled", "an unfilled placement: reason 1")

    ads:ShowAutoAd("a", "daily")
    check(waitUntil(function() return #calls == 2 end) and take() == "reward a host-imp-1 daily; close a",
          "the host's reward, then its closing")
    ads:ShowAutoAd("a", "bonus")
    check(waitUntil(function() return #calls == 1 end) and take() == "close a", "closed before the reward")
    WaitForEndOfFrame()
    ads:ShowAutoAd("a", "third")
    check(waitUntil(function() return #calls == 1 end) and take() == "error a 3 third", "the host's video fails: reason 3")
    Util.Log("advert host checks done, " .. failures .. " failed")
    Engine.Application.Quit(failures == 0 and 0 or 3)
end)
