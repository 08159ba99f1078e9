-- Background downloads against the local HTTP peer (its port comes in PEER_PORT).
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end

local port = os.getenv("PEER_PORT")
local base = "http://127.0.0.1:" .. tostring(port)
local dir = Engine.Application.persistentDataPath .. "/downloads"

local function readAll(path)
    local f = io.open(path, "rb")
    if not f then return nil end
    local s = f:read("*a")
    f:close()
    return s
end
local function writeAll(path, s)
    local f = assert(io.open(path, "wb"))
    f:write(s)
    f:close()
end
-- The peer's byte pattern: byte i of seed s is (7j + 13s + floor(j / 251)) % 256 with j = i % 65521.
local function patternByte(i, seed)
    local j = i % 65521
    return (7 * j + 13 * seed + math.floor(j / 251)) % 256
end
local function matchesPattern(s, size, seed)
    if not s or #s ~= size then return false end
    for _, i in ipairs({0, 1, 250, 251, 65520, 65521, size - 1}) do
        if i < size and s:byte(i + 1) ~= patternByte(i, seed) then return false end
    end
    return true
end

-- Waits frame by frame, for at most 30 seconds of real time.
local function waitUntil(cond)
    local start = os.time()
    while not cond() do
        if os.time() - start > 30 then return false end
        WaitForEndOfFrame()
    end
    return true
end

-- Starts a download and waits until onComplete has delivered the object.
local function download(url, path, withProgress)
    local seen = { percentages = {} }
    local onProgress = withProgress and function(p) seen.percentages[#seen.percentages + 1] = p end or nil
    local d = ThreadDownloadFile.New(url, path, onProgress, function(obj) seen.completed = obj end)
    seen.ok = waitUntil(function() return seen.completed ~= nil end)
    return d, seen
end

StartCoroutine(function()
    check(port ~= nil, "the peer's port is known")
    check(ThreadDownloadFile.ext == ".data", "the temporary suffix")

    -- A plain download into a folder that does not exist yet.
    local path = dir .. "/sub/a.bin"
    local d, seen = download(base .. "/bytes?size=300000&seed=3", path, true)
    check(seen.ok and seen.completed == d, "onComplete receives the download itself")
    check(d.error == nil, "no error: " .. tostring(d.error))
    local rising = #seen.percentages > 0 and seen.percentages[#seen.percentages] == 100
    for k = 2, #seen.percentages do rising = rising and seen.percentages[k] > seen.percentages[k - 1] end
    check(rising, "a download reports rising percentages ending at 100")
    check(d.fileSize == 300000 and d.bytesReceived == 300000 and d.progress == 100, "the counts")
    check(matchesPattern(readAll(path), 300000, 3), "the file holds the answer")
    check(readAll(path .. ThreadDownloadFile.ext) == nil, "the temporary file was renamed")
    check(d.url == base .. "/bytes?size=300000&seed=3" and d.path == path, "url and path")

    -- Replacing an older file.
    writeAll(path, string.rep("o", 400000))
    d, seen = download(base .. "/bytes?size=1000&seed=5", path)
    check(d.error == nil and matchesPattern(readAll(path), 1000, 5), "a download replaces the older file with the whole new one")

    -- Faults leave the earlier file as it was and say why in `error`.
    local earlier = string.rep("e", 5000)
    local faults = {
        { "/cut?size=100000&send=500", "transfer closed" },
        { "/close", "Empty reply" },
        { "/status/404?reason=Not%20Found", "404" },
        { "/redirect/to?url=file:///etc/hostname", "only http and https" },
        { "/nolength?size=3000", "bytesReceived != fileSize" },
        { "/cut?size=100000&send=10&hold=8", "stalled" },
    }
    local allKept = true
    for _, fault in ipairs(faults) do
        writeAll(path, earlier)
        d, seen = download(base .. fault[1], path)
        local said = d.error ~= nil and d.error:find(fault[2], 1, true) ~= nil
        check(seen.ok and said, fault[1] .. " fails with '" .. fault[2] .. "': " .. tostring(d.error))
        allKept = allKept and readAll(path) == earlier
    end
    check(allKept, "a cut transfer leaves the earlier file as it was")

    -- A leftover temporary file is overwritten by the next download of the same path.
    writeAll(path .. ThreadDownloadFile.ext, string.rep("x", 90000))
    d, seen = download(base .. "/bytes?size=700&seed=2", path)
    check(d.error == nil and matchesPattern(readAll(path), 700, 2), "a leftover temporary file is overwritten")

    -- Three arguments, and fields that scripts may write.
    local percentages = {}
    d = ThreadDownloadFile.New(base .. "/bytes?size=10", dir .. "/three.bin", function(p) percentages[#percentages + 1] = p end)
    check(waitUntil(function() return d.isComplete and #percentages > 0 end), "a download without onComplete ends")
    d.error = "written by a script"
    check(d.error == "written by a script", "error is writable")

    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
