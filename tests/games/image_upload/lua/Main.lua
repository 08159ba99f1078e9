-- The avatar upload against the local HTTP peer (its port comes in PEER_PORT): the picked picture goes out as
-- a JPEG named after the user, and only an answer whose code is the number 1 reaches "UploadImageSuccess".
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end

local base = "http://127.0.0.1:" .. tostring(os.getenv("PEER_PORT"))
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
local function waitUntil(cond)
    local start = os.time()
    while not cond() do
        if os.time() - start > 30 then return false end
        WaitForEndOfFrame()
    end
    return true
end
-- How many times the log (the file HEARTH_TEST_LOG) holds `text`: what never reaches scripts is seen there.
local logPath = os.getenv("HEARTH_TEST_LOG")
local function logCount(text)
    local log = logPath and readAll(logPath) or ""
    local n, at = 0, 1
    while true do
        local _, last = log:find(text, at, true)
        if not last then return n end
        n, at = n + 1, last + 1
    end
end

local announced = {}
function UploadImageSuccess(...)
    announced[#announced + 1] = { n = select("#", ...), ... }
end

StartCoroutine(function()
    local loader = Engine.SceneObject.New("ImageCache"):AddComponent("ImageUpDownLoader")
    local picture = Engine.Texture2D.New(12, 10)
    picture:SetPixel(2, 3, Color.New(0, 1, 0, 1))
    Util.userId = "u7"
    for _, name in ipairs({ "a.png", "b.png", "c.png" }) do
        writeAll(ImageUpDownLoader.headCachePath .. name, picture:EncodeToPNG())
    end

    -- Answers that are no success: the text "1" as the code, a refusal, text that is no JSON. Each upload
    -- reads the address once its file has loaded, a frame later, so the next address is set only once the
    -- answer has come back (its "Upload Image result" line); the log shows them in order (expect_log).
    check(logPath ~= nil, "the log file is known")
    for k, answer in ipairs({ "text", "error", "notjson" }) do
        ImageUpDownLoader.upload_url = base .. "/upload?answer=" .. answer
        loader:UploadImage("a.png")
        check(waitUntil(function() return logCount("Upload Image result") >= k end), "the answer '" .. answer .. "' comes back")
    end
    -- No such file: nothing goes out.
    loader:UploadImage("missing.png")

    ImageUpDownLoader.upload_url = base .. "/upload"
    ImageUpDownLoader.instance:UploadImage("b.png")
    check(waitUntil(function() return #announced > 0 end), "the stored avatar is announced")
    check(announced[1].n == 1 and announced[1][1] == "stored_u7_b.png", "with the server's name only: " .. tostring(announced[1][1]))

    -- None of the answers above was announced.
    check(#announced == 1, "only the success was announced")
    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
