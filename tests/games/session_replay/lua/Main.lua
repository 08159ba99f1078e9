-- A session worth recording: random values and the RSA key exchange with the test game server
-- (tests/peers/game_server.py, its port in PEER_PORT), an encrypted and a plain round trip, pushed frames,
-- scripted keys and a pause, the disconnect, two HTTP requests, then call-outs to the desktop host and its
-- answer as a host message, and a background download. Everything logged depends only on what reached the game,
-- so a replay of the recording writes the same log. The variable SESSION_VARIANT changes one payload (the
-- driver's diverging run); a payload carries a token that a secret setting holds, which the recording masks.
local HELLO, HALF, ECHO_SECRET, ECHO, PUSH = 100, 101, 200, 201, 906
local variant = os.getenv("SESSION_VARIANT") or ""
local token = os.getenv("SESSION_TOKEN") or "" -- the driver's secret setting login_token holds it too

local hostVariant = os.getenv("SESSION_HOST_VARIANT") or ""
function MainCall(name, command)
    if name == "NeedEncrypted" or name == "NeedDecrypted" then return command == ECHO_SECRET end
    if name == "LoginResult" then
        Util.Log("login answered at frame " .. Engine.Time.frameCount .. ": " .. Util.Md5(command))
        downloadPart()
    end
end
function OnMenuBack() Util.Log("back at frame " .. Engine.Time.frameCount) end
function OnApplicationPause() Util.Log("paused at frame " .. Engine.Time.frameCount) end
function OnApplicationResume() Util.Log("resumed at frame " .. Engine.Time.frameCount) end

Util.Log("random " .. Util.Random(1, 1000000000) .. " " .. string.format("%.6f", Util.RandomF(0, 1)) .. " " ..
    Util.RandomString(12))
Util.Log("client key " .. Util.Md5(RSAUtil.GetClientPublicKey()))

-- After the game connection: a GET and a POST to the HTTP peer (its port in HTTP_PORT), then the end.
local httpVariant = os.getenv("SESSION_HTTP_VARIANT") or ""
local base = "http://127.0.0.1:" .. (os.getenv("HTTP_PORT") or "1")
local function waitDone(r)
    while not r.isDone do WaitForEndOfFrame() end
end
function httpPart()
    local get = Engine.WebRequest.Get(base .. "/raw?hex=68656c6c6f")
    get:SendWebRequest()
    waitDone(get)
    Util.Log("GET " .. get.responseCode .. " " .. get.text .. " at frame " .. Engine.Time.frameCount)
    local post = Engine.WebRequest.Post(base .. "/echo", "n=" .. Util.Random(1, 1000) .. httpVariant)
    post:SetRequestHeader("X-Probe", "yes")
    post:SendWebRequest()
    waitDone(post)
    Util.Log("POST " .. post.responseCode .. " " .. Util.Md5(post.text) .. " at frame " .. Engine.Time.frameCount)
    -- The host application: call-outs with answers, and an answer that comes back as a host message.
    Engine.SceneObject.New("AndroidCall"):AddComponent("AndroidCall")
    Util.Log("clipboard set " .. tostring(CallAndroid.SetClipboardContent("clip-" .. Util.Random(1, 1000) .. hostVariant)))
    Util.Log("clipboard " .. tostring(CallAndroid.GetClipboardContent()))
    CallAndroid.Login(2)
end

-- Last, a background download: its progress and its file as they reached the scripts.
function downloadPart()
    local path = Engine.Application.persistentDataPath .. "/dl/pattern.bin"
    local percentages = {}
    ThreadDownloadFile.New(base .. "/bytes?size=300000&seed=3", path, function(p) percentages[#percentages + 1] = p end,
        function(d)
            local f = io.open(path, "rb")
            local bytes = f and f:read("*a") or ""
            if f then f:close() end
            Util.Log("download done at frame " .. Engine.Time.frameCount .. ": " .. tostring(d.error) .. " " .. #bytes ..
                " " .. Util.Md5(bytes) .. " progress " .. table.concat(percentages, ","))
            Util.Log("session done")
            Engine.Application.Quit(0)
        end)
end

local c = WebSocketClient.New()
local pushed = 0
MessageCenter.Register("Socket", function(client, cmd, payload)
    if client ~= c then return end
    local f = Engine.Time.frameCount
    if cmd == Protocal.Connected then
        Util.Log("connected at frame " .. f)
        c:Send(HELLO, RSAUtil.GetClientPublicKey())
    elseif cmd == HELLO then
        RSAUtil.SetServerPublicKey(payload)
        local half = AESUtil.GetFirstHalfKey2Server()
        Util.Log("phone half sent " .. Util.Md5(half))
        c:Send(HALF, half)
    elseif cmd == HALF then
        AESUtil.SetSecondHalfKey2Client(payload)
        Util.Log("server half " .. Util.Md5(payload))
        local b = ByteBuffer.New()
        b:WriteString("secret hello" .. variant)
        b:WriteInt(-42)
        c:Send(ECHO_SECRET, b:ToLuaBytes())
    elseif cmd == ECHO_SECRET then
        local r = ByteBuffer.New(payload)
        Util.Log("encrypted echo " .. r:ReadBuffer(5) .. r:ReadString() .. " " .. r:ReadInt())
        c:Send(ECHO, "plain " .. string.format("%03d", Util.Random(1, 1000)) .. " token=" .. token)
    elseif cmd == ECHO then
        if pushed == 0 and payload:sub(1, 6) == "plain " then
            Util.Log("plain echo " .. payload:sub(1, 9))
            c:Send(PUSH, "3")
        else
            pushed = pushed + 1
            Util.Log("pushed " .. pushed .. " " .. Util.Md5(payload))
        end
    elseif cmd == PUSH then
        Util.Log("push done after " .. pushed)
        c:DisConnectServer()
    elseif cmd == Protocal.Disconnect then
        Util.Log("disconnected")
        StartCoroutine(httpPart)
    elseif cmd == Protocal.Exception then
        Util.LogError("connection failed")
        Engine.Application.Quit(1)
    end
end)

UpdateBeat:Add(function()
    if Engine.Time.frameCount == 2 then
        Util.Log("connecting")
        c:Connect("ws://127.0.0.1:" .. os.getenv("PEER_PORT") .. "/")
    end
end)
