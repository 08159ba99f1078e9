-- Picking an avatar on the desktop host: ChooseHead copies the configured picture into the image cache's head
-- folder and the host's "UploadHeadImage" makes the image cache upload it to the local HTTP peer, whose
-- answer reaches "UploadImageSuccess".
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end

local uploaded
function UploadImageSuccess(name) uploaded = name end
function MainCall() end

StartCoroutine(function()
    Engine.SceneObject.New("AndroidCall"):AddComponent("AndroidCall")
    Engine.SceneObject.New("ImageCache"):AddComponent("ImageUpDownLoader")
    ImageUpDownLoader.upload_url = "http://127.0.0.1:" .. tostring(os.getenv("PEER_PORT")) .. "/upload"
    Util.userId = "u5"

    CallAndroid.ChooseHead(1)
    -- The upload goes to the HTTP peer in real time: the bound is the wall clock, not the --dt game time.
    local start = os.time()
    while not uploaded and os.time() - start < 30 do WaitForEndOfFrame() end
    check(io.open(ImageUpDownLoader.headCachePath .. "picked.png", "rb") ~= nil, "the picture is in the head folder")
    check(uploaded == "stored_u5_picked.png", "the upload was announced: " .. tostring(uploaded))

    if failures == 0 then Util.Log("ALL PASSED") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
