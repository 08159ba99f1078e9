-- Social login and share as scripts see them: each login's result arrives through "MainCall" as
-- "LoginResult": cancelled (exactly two members), neither cancelled nor logged in (msg null), an error, and a
-- success whose graph answer has no picture (the avatar is empty). Sharing only writes log lines, and logging
-- out tells scripts nothing.
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end
local cjson = require("cjson")

local calls = {}
function MainCall(...) calls[#calls + 1] = {...} end

local function waitUntil(cond)
    local start = os.time()
    while not cond() do
        if os.time() - start > 30 then return false end
        WaitForEndOfFrame()
    end
    return true
end

local host = Engine.SceneObject.New("AndroidCall")
host:AddComponent("AndroidCall")
local fb = host:AddComponent("FacebookManager")
check(FacebookManager.instance == fb, "the component is the instance")
check(FacebookManager.isInit == false, "isInit starts false")
FacebookManager.isInit = true
check(FacebookManager.isInit == true, "scripts may set isInit")

-- One login: the JSON text of its one LoginResult.
local function login()
    calls = {}
    fb:Login()
    check(#calls == 0, "the result comes later")
    check(waitUntil(function() return #calls > 0 end), "the login ends")
    check(#calls == 1 and #calls[1] == 2 and calls[1][1] == "LoginResult", "one LoginResult with its JSON")
    return calls[1] and calls[1][2]
end

StartCoroutine(function()
    local cancelled = login()
    check(cancelled == '{"code":-1,"loginType":5}', "the cancelled form: " .. tostring(cancelled))
    local members = 0
    for _ in pairs(cjson.decode(cancelled)) do members = members + 1 end
    check(members == 2, "a cancelled login has exactly two members")

    local nouser = login()
    check(nouser == '{"code":1,"loginType":5,"msg":null}' and cjson.decode(nouser).msg == cjson.null,
          "neither cancelled nor logged in: an error whose msg is null: " .. tostring(nouser))
    local refused = login()
    check(refused == '{"code":1,"loginType":5,"msg":"sandbox login refused"}', "an error with its text: " .. tostring(refused))

    local json = login()
    check(json == '{"code":0,"loginType":5,"id":"1029","nickname":"Ada","avatar":""}', "the success form: " .. tostring(json))
    check(cjson.decode(json).avatar == "", "no picture: an empty avatar")

    calls = {}
    fb:Share("https://example.org/invite")
    fb:Logout()
    for _ = 1, 10 do WaitForEndOfFrame() end
    check(#calls == 0, "share and logout tell scripts nothing")
    Util.Log("social checks done, " .. failures .. " failed")
    Engine.Application.Quit(failures == 0 and 0 or 3)
end)
