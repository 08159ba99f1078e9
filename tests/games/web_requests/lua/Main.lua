-- The two web-request classes against the local HTTP peer (its port comes in PEER_PORT): completions come on
-- the main thread, in a later frame, through the HTTP transport.
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end

local cjson = require("cjson")
local base = "http://127.0.0.1:" .. tostring(os.getenv("PEER_PORT"))

-- Waits frame by frame, for at most 30 seconds of real time.
local function waitUntil(cond)
    local start = os.time()
    while not cond() do
        if os.time() - start > 30 then return false end
        WaitForEndOfFrame()
    end
    return true
end

local function hexToText(hex)
    return (hex:gsub("%x%x", function(h) return string.char(tonumber(h, 16)) end))
end

StartCoroutine(function()
    local get = Engine.WebRequest.Get(base .. "/raw?hex=68656c6c6f")
    check(get.method == "GET" and not get.isDone, "a new request is not done")
    local calledWith
    local frame = Engine.Time.frameCount
    check(get:SendWebRequest(function(r) calledWith = r end) == get, "SendWebRequest returns the request")
    check(calledWith == nil, "the callback never runs inside SendWebRequest")
    check(waitUntil(function() return get.isDone end) and get.responseCode == 200 and get.text == "hello"
          and get.error == nil and not get.isNetworkError and not get.isHttpError,
          "a GET answers with status, text and no error")
    check(calledWith == get and Engine.Time.frameCount > frame, "the callback runs on completion with the request")
    check(not pcall(function() get:SendWebRequest() end), "a request is sent once")

    local post = Engine.WebRequest.Post(base .. "/echo", "a=1&b=2")
    post:SetRequestHeader("X-Probe", "yes")
    post:SendWebRequest()
    check(waitUntil(function() return post.isDone end), "the POST completes")
    local echo = cjson.decode(post.text)
    local probe = echo.headers and echo.headers["x-probe"]
    check(echo.method == "POST" and hexToText(echo.body_hex) == "a=1&b=2" and probe == "yes",
          "a POST sends its body and headers")

    local form = Engine.WebRequest.Post(base .. "/echo")
    form:AddFormField("name", "hearth")
    form:SendWebRequest()
    check(waitUntil(function() return form.isDone end), "the form POST completes")
    local formBody = hexToText(cjson.decode(form.text).body_hex)
    check(formBody:find('name="name"', 1, true) and formBody:find("hearth", 1, true), "a form POST is multipart")

    local missing = Engine.WebRequest.Get(base .. "/status/404")
    missing:SendWebRequest()
    check(waitUntil(function() return missing.isDone end) and missing.responseCode == 404 and missing.isHttpError
          and not missing.isNetworkError and missing.error == nil,
          "an HTTP error status is an HTTP error, not a network error")

    local refused = Engine.WebRequest.Get("http://127.0.0.1:1/")
    refused:SendWebRequest()
    check(waitUntil(function() return refused.isDone end) and refused.isNetworkError and refused.responseCode == 0
          and type(refused.error) == "string" and #refused.error > 0,
          "a refused connection is a network error with a message")
    check(not pcall(function() Engine.WebRequest.Get("ftp://127.0.0.1/x"):SendWebRequest() end),
          "only http and https addresses are sent")

    local fetch = Engine.WebDownload.New(base .. "/bytes?size=1000&seed=1")
    check(waitUntil(function() return fetch.isDone end) and #fetch.bytes == 1000 and fetch.responseCode == 200,
          "WebDownload starts on creation")

    Util.Log("web request checks done, " .. failures .. " failed")
    Engine.Application.Quit(failures == 0 and 0 or 3)
end)
