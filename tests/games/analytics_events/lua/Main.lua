-- Analytics events as scripts send them: the forms LogEvent picks by its arguments, the refusals, the JSON
-- lines in the data directory, and their delivery to the collector peer (its port in PEER_PORT), which
-- refuses the first batch.
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end
local cjson = require("cjson")
local base = "http://127.0.0.1:" .. tostring(os.getenv("PEER_PORT"))
local eventsFile = Engine.Application.persistentDataPath .. "/analytics/events.jsonl"

local function readLines()
    local f = io.open(eventsFile, "rb")
    if not f then return {} end
    local lines = {}
    for line in f:lines() do lines[#lines + 1] = line end
    f:close()
    return lines
end

local function waitUntil(cond)
    local start = os.time()
    while not cond() do
        if os.time() - start > 30 then return false end
        WaitForEndOfFrame()
    end
    return true
end

Engine.SceneObject.New("Analytics"):AddComponent("FirebaseManager")

FirebaseManager.LogEvent("app_open")
FirebaseManager.LogEvent("level_end", "score", 2.5)
FirebaseManager.LogEvent("coins", "total", 9007199254740993LL)
FirebaseManager.LogEvent("shop", "item", "gems")
FirebaseManager.LogEvent("round", AnalyticsParameter.New("a", 1), AnalyticsParameter.New("b", 2LL),
                         AnalyticsParameter.New("c", "x"))
FirebaseManager.LogEvent("one", AnalyticsParameter.New("only", "p"))

local refused = {
    {}, {1}, {"x", "y"}, {"x", "y", true}, {"x", "y", 1, 2}, {"x", AnalyticsParameter.New("a", 1), 5},
    {nil, "y", 1}, {"x", 3, 1},
}
for i, args in ipairs(refused) do
    local ok, err = pcall(FirebaseManager.LogEvent, unpack(args, 1, table.maxn(args)))
    check(not ok and tostring(err):find("invalid arguments to method: FirebaseManager.LogEvent", 1, true),
          "refused argument list " .. i .. ": " .. tostring(err))
end
check(not pcall(AnalyticsParameter.New, "a", true), "a parameter is a number, a 64-bit integer or a text")

local lines = readLines()
check(#lines == 6, "one line per event, none for the refused calls: " .. #lines)
local decoded = {}
for i, l in ipairs(lines) do decoded[i] = cjson.decode(l) end
local function param(i, k) return decoded[i] and decoded[i].parameters[k] end
check(decoded[1].name == "app_open" and #decoded[1].parameters == 0 and decoded[1].time > 1700000000000, "name only")
check(param(2, 1).name == "score" and param(2, 1).type == "double" and param(2, 1).value == 2.5, "a script number is a double")
check(param(3, 1).type == "long" and lines[3]:find('"value":9007199254740993', 1, true), "a 64-bit integer keeps every digit")
check(param(4, 1).type == "string" and param(4, 1).value == "gems", "a text")
check(decoded[5].name == "round" and param(5, 1).type == "double" and param(5, 2).type == "long"
      and param(5, 3).type == "string" and param(5, 3).value == "x", "the list form keeps the parameters in order")
check(decoded[6].name == "one" and param(6, 1).name == "only", "a name and one parameter object is the list form")
check(lines[1]:find('^{"name":"app_open","time":%d+,"parameters":%[%]}$') ~= nil, "members in order: " .. lines[1])

StartCoroutine(function()
    -- Every line accepted: the file is emptied.
    check(waitUntil(function() return #readLines() == 0 end), "the collector took every line")
    local get = Engine.WebRequest.Get(base .. "/collected")
    get:SendWebRequest()
    check(waitUntil(function() return get.isDone end), "the peer answers")
    local got = cjson.decode(get.text)
    local names = {}
    for _, l in ipairs(got.lines) do names[#names + 1] = cjson.decode(l).name end
    check(table.concat(names, ",") == "app_open,level_end,coins,shop,round,one" and got.refused == 1,
          "each line once, in order, after one refused batch: " .. table.concat(names, ",") .. " refused " .. got.refused)
    Util.Log("analytics checks done, " .. failures .. " failed")
    Engine.Application.Quit(failures == 0 and 0 or 3)
end)
