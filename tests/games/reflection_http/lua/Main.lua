-- HTTP requests through the run-time class table "Cs", against the local HTTP peer (PEER_PORT).
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end
function MainCall(...) return nil end

local base = "http://127.0.0.1:" .. tostring(os.getenv("PEER_PORT"))

local function waitUntil(cond)
    local start = os.time()
    while not cond() do
        if os.time() - start > 30 then return false end
        WaitForEndOfFrame()
    end
    return true
end

StartCoroutine(function()
    local Http = Cs.HttpManager
    check(Http ~= nil and Cs.HttpManager == Http and Cs_HttpManager == Http, "a second lookup returns the cached table")
    local hm = Http.Instance

    local got = {}
    Http.Get(hm, base .. "/small", function(text) got.text = text end, function(e) got.err = e end,
        function() got.done = true end)
    check(waitUntil(function() return got.done end) and got.text == "ok" and got.err == nil,
        "a GET answers through the callbacks")

    local posted = {}
    Http.Post(hm, base .. "/echo", "a=1&b=2", function(text) posted.text = text end, nil,
        function() posted.done = true end)
    check(waitUntil(function() return posted.done end) and posted.text ~= nil
        and posted.text:find('"method": "POST"', 1, true) ~= nil and posted.text:find('"body_length": 7', 1, true) ~= nil,
        "a POST sends its body")

    local failed = {}
    Http.Get(hm, base .. "/status/404", function(t) failed.text = t end, function(e) failed.err = e end,
        function() failed.done = true end)
    check(waitUntil(function() return failed.done end) and failed.text == nil and failed.err ~= nil,
        "an error status goes to onError")

    local ok, err = pcall(Http.Get, hm, "not a url")
    check(not ok and tostring(err):find("bad argument #1", 1, true) ~= nil, "a malformed url fails in the caller")

    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
