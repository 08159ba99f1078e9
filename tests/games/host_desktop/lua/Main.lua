-- The purchase, login and clipboard flows against the desktop host: its answers come back as host messages to
-- the AndroidCall object in the next frames and reach "MainCall" in the order a phone's host sends them.
local cjson = require("cjson")
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end

local events = {}
function MainCall(...)
    events[#events + 1] = { n = select("#", ...), ... }
end
local function waitFor(count)
    local start = Engine.Time.time
    while #events < count and Engine.Time.time - start < 5 do WaitForEndOfFrame() end
    return #events >= count
end

StartCoroutine(function()
    Engine.SceneObject.New("AndroidCall"):AddComponent("AndroidCall")
    check(AndroidChannel.id == "GooglePlay", "the channel starts as GooglePlay")
    check(AndroidCall.diamondCount == 0, "diamondCount starts at 0")

    -- A purchase: RechargeResult, then NotifyServerRechargeResult with the token and the product id.
    CallAndroid.Charge('{"productId":"gem_60","amount":1}')
    check(#events == 0, "the store answers after the call, not inside it")
    check(waitFor(2), "the store answered twice")
    check(events[1][1] == "RechargeResult" and events[1].n == 2, "first RechargeResult")
    local result = cjson.decode(events[1][2])
    check(result.code == 0 and result.productId == "gem_60", "the purchase went through: " .. tostring(events[1][2]))
    check(events[2][1] == "NotifyServerRechargeResult" and events[2].n == 3, "then NotifyServerRechargeResult")
    local token = events[2][2]
    check(type(token) == "string" and #token > 0 and events[2][3] == "gem_60", "with the token and the product id")
    -- A numeric product id arrives as its decimal text.
    CallAndroid.Charge('{"productId":1001}')
    check(waitFor(4), "the second purchase was answered")
    check(events[4][1] == "NotifyServerRechargeResult" and events[4][3] == "1001", "numeric product id as text: " .. tostring(events[4][3]))
    -- Consumed purchases are not announced again; the other one is.
    CallAndroid.Consume(token)
    CallAndroid.Query()
    check(waitFor(5), "the query announced the unconsumed purchase")
    check(events[5][1] == "NotifyServerRechargeResult" and events[5][3] == "1001", "only the unconsumed one")

    -- A login answers LoginResult with the settings' player.
    CallAndroid.Login(2)
    check(waitFor(6), "the login was answered")
    check(events[6][1] == "LoginResult", "LoginResult")
    local login = cjson.decode(events[6][2])
    check(login.code == 0 and login.loginType == 2 and login.nickname == "Tester", "the settings' player: " .. events[6][2])

    -- The clipboard (kept in the process when headless), through CallAndroid and the utility service.
    check(CallAndroid.SetClipboardContent("invite-code-7") == true, "the clipboard takes the text")
    check(CallAndroid.GetClipboardContent() == "invite-code-7", "and gives it back")
    check(Util.SetClipboardContent("via util") == true and Util.GetClipboardContent() == "via util", "the utility forwards")

    check(CallAndroid.GetMetaData("CHANNEL") == "sandbox-channel", "meta data from the settings")
    check(CallAndroid.GetMetaData("UNSET") == nil, "unset meta data is nothing")
    check(type(CallAndroid.GetPhoneInfo()) == "string", "phone info is a text")
    check(CallAndroid.GetAndroidJavaObject() == CallAndroid.jo, "the host object is kept")

    -- Wrong argument types and unknown methods are script errors.
    check(not pcall(CallAndroid.Login, "two"), "Login refuses a text")
    local ok, err = pcall(CallAndroid.InstallNewVersion, "/no/such/package.apk")
    check(not ok and tostring(err):find("there is no package file", 1, true), "installing a missing file fails: " .. tostring(err))

    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
