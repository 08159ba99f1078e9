-- Analytics events survive a restart: the first run logs three events, the collector peer refuses their batch,
-- and the run restarts before it would try again; the second run logs nothing and still delivers all three,
-- once each, in order. Each start is counted in a file of the data folder.
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end
local cjson = require("cjson")
local base = "http://127.0.0.1:" .. tostring(os.getenv("PEER_PORT"))
local data = Engine.Application.persistentDataPath
local eventsFile = data .. "/analytics/events.jsonl"

local function readText(path)
    local f = io.open(path, "rb")
    if not f then return "" end
    local text = f:read("*a")
    f:close()
    return text
end
local function lineCount(text)
    local n = 0
    for _ in text:gmatch("[^\n]*\n") do n = n + 1 end
    return n
end
local function waitUntil(cond)
    local start = os.time()
    while not cond() do
        if os.time() - start > 30 then return false end
        WaitForEndOfFrame()
    end
    return true
end

local starts = (tonumber(readText(data .. "/starts.txt")) or 0) + 1
local f = assert(io.open(data .. "/starts.txt", "wb"))
f:write(tostring(starts))
f:close()
Util.Log("analytics run " .. starts)

StartCoroutine(function()
    if starts == 1 then
        FirebaseManager.LogEvent("e1")
        FirebaseManager.LogEvent("e2", "n", 2)
        FirebaseManager.LogEvent("e3", "shop", "gems")
        check(waitUntil(function() return readText(os.getenv("HEARTH_TEST_LOG")):find("did not take 3 events (status 500)", 1, true) end),
              "the collector refuses the first batch")
        check(lineCount(readText(eventsFile)) == 3, "the refused lines stay in the file")
        if failures > 0 then Engine.Application.Quit(3) end
        CallAndroid.doRestart()
        return
    end
    check(waitUntil(function() return readText(eventsFile) == "" end), "after the restart the collector took every line")
    local get = Engine.WebRequest.Get(base .. "/collected")
    get:SendWebRequest()
    check(waitUntil(function() return get.isDone end), "the peer answers")
    local got = cjson.decode(get.text)
    local names = {}
    for _, l in ipairs(got.lines) do names[#names + 1] = cjson.decode(l).name end
    check(table.concat(names, ",") == "e1,e2,e3" and got.posts == 1 and got.refused == 1,
          "the first run's events, once each, in order: " .. table.concat(names, ",") .. " posts " .. got.posts)
    Util.Log("analytics restart checks done, " .. failures .. " failed")
    Engine.Application.Quit(failures == 0 and 0 or 3)
end)
