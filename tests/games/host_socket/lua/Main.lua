-- The purchase, login, clipboard and avatar flows against an external host (tests/peers/host_peer.py) on a
-- local socket, and what the game does when that host misbehaves: bad lines are skipped, a silent host times
-- out, and once the host has gone every call-out fails while nothing crashes.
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
    -- The peer answers in real time while a --dt run's frames race ahead: the bound is the wall clock.
    local start = os.time()
    while #events < count and os.time() - start < 30 do WaitForEndOfFrame() end
    return #events >= count
end

StartCoroutine(function()
    local bridge = Engine.SceneObject.New("AndroidCall")
    bridge:AddComponent("AndroidCall")
    Engine.SceneObject.New("ImageCache"):AddComponent("ImageUpDownLoader")

    -- A purchase: the peer writes "productId" before "token", and scripts still get token, then product id.
    CallAndroid.Charge('{"productId":"gem_7"}')
    check(waitFor(2), "the host answered the purchase")
    check(events[1][1] == "RechargeResult" and cjson.decode(events[1][2]).productId == "gem_7", "RechargeResult first")
    check(events[2].n == 3 and events[2][1] == "NotifyServerRechargeResult" and events[2][2] == "peer-token-1"
          and events[2][3] == "gem_7", "NotifyServerRechargeResult, token, product id")
    CallAndroid.Charge('{"productId":500}')
    check(waitFor(4), "the second purchase")
    check(events[4][2] == "peer-token-2" and events[4][3] == "500", "a numeric product id as its text: " .. tostring(events[4][3]))
    CallAndroid.Consume("peer-token-1")
    CallAndroid.Query()
    check(waitFor(5), "the query")
    check(events[5][2] == "peer-token-2", "only the unconsumed purchase comes again")

    CallAndroid.Login(5)
    check(waitFor(6), "the login")
    check(events[6][1] == "LoginResult" and cjson.decode(events[6][2]).id == "peer-1", "LoginResult from the host")

    CallAndroid.GamePause()
    check(waitFor(7), "the Call event")
    check(events[7].n == 1 and events[7][1] == "GamePaused", "Call gives exactly its name")

    check(CallAndroid.GetClipboardContent() == nil, "an empty host clipboard is nothing")
    check(Util.GetClipboardContent() == "", "which the utility service gives as the empty text")
    check(CallAndroid.SetClipboardContent("shared text") == true, "the host took the clipboard text")
    check(Util.GetClipboardContent() == "shared text", "and gives it back")
    check(CallAndroid.GetMetaData("KEY") == "peer:KEY" and CallAndroid.GetMetaData("UNSET") == nil, "meta data")
    check(cjson.decode(CallAndroid.GetPhoneInfo()).model == "peer", "phone info")

    -- The avatar: the host stores the picture in the head folder and asks for its upload.
    CallAndroid.ChooseHead(3)
    WaitForEndOfFrame()
    WaitForEndOfFrame()
    check(io.open(ImageUpDownLoader.headCachePath .. "peer_head.png", "rb") ~= nil, "the host stored the picture in the head folder")

    -- A method the host does not have is a script error with the host's message.
    local ok, err = pcall(CallAndroid.OpenGooglePlay)
    check(not ok and tostring(err):find("host method openGooglePlay failed: no method openGooglePlay", 1, true), "a missing method: " .. tostring(err))
    check(not pcall(CallAndroid.Login, "five"), "a text where the host takes an integer")

    -- Bad lines from the host are skipped; the good ones around them still count.
    local before = #events
    check(CallAndroid.GetMetaData("garbage") == "done", "the answer after the bad lines")
    check(waitFor(before + 1) and events[before + 1][1] == "AfterGarbage", "the message after the bad lines arrived")
    ok, err = pcall(CallAndroid.GetMetaData, "number")
    check(not ok and tostring(err):find("answered something other than a text", 1, true), "a number for a text: " .. tostring(err))
    -- A host that never answers: the call fails after host_socket_timeout.
    ok, err = pcall(CallAndroid.GetMetaData, "silent")
    check(not ok and tostring(err):find("did not answer within 2 s", 1, true), "a silent host: " .. tostring(err))
    -- The host closes in the middle of a line: later calls fail, the game goes on.
    ok, err = pcall(CallAndroid.GetMetaData, "cut")
    check(not ok and tostring(err):find("closed the connection", 1, true), "the host went away: " .. tostring(err))
    ok, err = pcall(CallAndroid.Query)
    check(not ok and tostring(err):find("the external host closed the connection", 1, true), "and stays away: " .. tostring(err))
    WaitForEndOfFrame()

    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
