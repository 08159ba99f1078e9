-- The image cache and avatar upload against the local HTTP peer (its port comes in PEER_PORT).
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end

local port = os.getenv("PEER_PORT")
local base = "http://127.0.0.1:" .. tostring(port)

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
-- Waits frame by frame, for at most 30 seconds of real time.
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
local function widget(name)
    local o = Engine.SceneObject.New(name)
    return o, o:AddComponent("RawImage")
end

StartCoroutine(function()
    check(port ~= nil, "the peer's port is known")
    check(logPath ~= nil, "the log file is known")
    check(ImageUpDownLoader.instance == nil, "no image cache before the scene sets one up")
    local host = Engine.SceneObject.New("ImageCache")
    local loader = host:AddComponent("ImageUpDownLoader")
    check(ImageUpDownLoader.instance == loader, "the new component is the instance")
    local dataPath = Engine.Application.persistentDataPath
    check(ImageUpDownLoader.imageCachePath == dataPath .. "/ImageCache/", "image cache folder")
    check(ImageUpDownLoader.headCachePath == dataPath .. "/HeadCache/", "head cache folder")
    check(ImageUpDownLoader.upload_url == "" and ImageUpDownLoader.download_url == "", "no addresses before scripts set them")

    -- A relative name with the prefix, through a transform: sized natively when the flag is left out.
    ImageUpDownLoader.download_url = base .. "/"
    local picObject, pic = widget("Pic")
    loader:SetImageAsync(picObject.transform, "image.png?w=5&h=3")
    check(pic.texture == nil, "the widget waits for the picture")
    check(waitUntil(function() return pic.texture ~= nil end), "the picture arrives")
    check(pic.texture.width == 5 and pic.texture.height == 3, "its size")
    check(picObject.transform.sizeDelta.x == 5 and picObject.transform.sizeDelta.y == 3, "sized natively")
    local address = base .. "/image.png?w=5&h=3"
    local pngFile = readAll(ImageUpDownLoader.imageCachePath .. Util.GetHash(address))
    check(pngFile ~= nil and pngFile:sub(1, 8) == "\137PNG\r\n\26\n", "cached as PNG under the hash of the address")

    -- The same address again: from memory, within the call.
    local _, again = widget("Again")
    loader:SetImageAsync(again, address, false)
    check(again.texture == pic.texture, "served from memory within the call")

    -- An avatar: the placeholder at once, then the picture, cached as JPEG.
    loader.headPlaceHolder = pic.texture
    check(loader.headPlaceHolder == pic.texture, "the placeholder is a field")
    local _, head = widget("Head")
    loader:SetHeadAsync(head, base .. "/image.jpg?w=16&h=8", false)
    check(head.texture == pic.texture, "the placeholder first")
    check(waitUntil(function() return head.texture ~= pic.texture end), "the avatar arrives")
    check(head.texture.width == 16, "the avatar's size")
    local jpgFile = readAll(ImageUpDownLoader.headCachePath .. Util.GetHash(base .. "/image.jpg?w=16&h=8"))
    check(jpgFile ~= nil and jpgFile:sub(1, 2) == "\255\216", "avatars are cached as JPEG")

    -- Faults: the widget keeps what it showed (the errors must be logged before the end: expect_log).
    local _, faulty = widget("Faulty")
    faulty.texture = pic.texture
    loader:SetImageAsync(faulty, base .. "/image-huge.png", false)

    -- Bad calls are script errors.
    local ok, err = pcall(loader.SetImageAsync, loader, pic, "image.png", nil)
    check(not ok and tostring(err):find("isNativeSize", 1, true) ~= nil, "a raw image needs the flag: " .. tostring(err))
    ok, err = pcall(loader.SetHeadAsync, loader, nil, "image.png", true)
    check(not ok and tostring(err):find("target", 1, true) ~= nil, "a nil target is refused: " .. tostring(err))
    ok = pcall(loader.SetImageAsync, loader, host.transform, "image.png")
    check(ok, "a transform without a raw image does nothing")

    -- A picture in the avatar folder that is no cached image: the delete pass removes it.
    writeAll(ImageUpDownLoader.headCachePath .. "b.png", pngFile)

    -- Empty the disk caches but for the pictures in memory.
    writeAll(ImageUpDownLoader.imageCachePath .. "stray", "x")
    local deleted = 0
    loader:DeleteAllFiles(function(...) deleted = deleted + 1 + select("#", ...) end)
    check(deleted == 0, "the delete pass reports back later")
    check(waitUntil(function() return deleted > 0 end), "the delete pass ends")
    check(deleted == 1, "the callback has no arguments")
    check(readAll(ImageUpDownLoader.imageCachePath .. "stray") == nil, "files of no picture in memory go")
    check(readAll(ImageUpDownLoader.headCachePath .. "b.png") == nil, "the uploaded avatar file goes too")
    check(readAll(ImageUpDownLoader.imageCachePath .. Util.GetHash(address)) ~= nil, "files of pictures in memory stay")
    loader:DeleteAllFiles()

    -- The refused picture: once its error is logged, the widget still shows what it did.
    check(waitUntil(function() return logCount("DownloadImage error:the picture declares 9000x9000 pixels") > 0 end),
        "the oversized picture is refused")
    check(faulty.texture == pic.texture, "a refused picture leaves the widget unchanged")

    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
