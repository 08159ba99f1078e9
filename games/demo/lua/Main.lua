-- The demo game: a loading screen, the lobby in two languages, the tutorial guide over one button (with music, a click sound, a tweened reward
-- counter and an idling character), a purchase, an advert and analytics through the desktop host, a login with an RSA/AES key exchange and an
-- encrypted round trip, the avatar through the image cache, an encrypted chat round trip and a content update
-- (a signed bundle loaded, an unsigned one refused). Each stage checks its outcome and pictures the screen
-- into DEMO_OUT; the game ends 0 only when every stage reached its expected state.
--
-- scripts/demo.sh starts the demo's servers on loopback and passes their addresses: DEMO_GAME_URL (the game
-- server), DEMO_HTTP (the content server), DEMO_LOG (the log file, where refusals are written).
local ok, socketCore = pcall(require, "socket.core")
local now = ok and socketCore.gettime or os.clock
local out = os.getenv("DEMO_OUT") or "demo-out"
local gameUrl = os.getenv("DEMO_GAME_URL")
local httpBase = os.getenv("DEMO_HTTP")
local logPath = os.getenv("DEMO_LOG")

local ECHO_SECRET, HELLO, HALF = 200, 100, 101
local THAI, ENGLISH = 3, 2

-- The host's answers (purchases) come through MainCall too.
local hostEvents = {}
function MainCall(what, command, ...)
    if what == "NeedEncrypted" or what == "NeedDecrypted" then return command == ECHO_SECRET end
    if what == "RechargeResult" or what == "NotifyServerRechargeResult" then
        hostEvents[#hostEvents + 1] = { what, command, ... }
    end
end
-- The advert SDK's outcomes.
local advert = {}
function ADShowReward(id, impression, name) advert.reward = id .. " " .. name end
function ADClose(id) advert.closed = id end
function ADShowError(id, reason, name) advert.error = id .. " " .. tostring(reason) end

local passed, failed = {}, {}
local function stage(name, cond, detail)
    if cond then
        passed[#passed + 1] = name
        Util.Log("demo: stage " .. name .. " passed")
    else
        failed[#failed + 1] = name
        Util.LogError("demo: stage " .. name .. " FAILED" .. (detail and (": " .. detail) or ""))
    end
    return cond
end

-- Waits frame by frame for a condition, at most `seconds` of wall-clock time (servers are real processes;
-- frames are simulated and fast).
local function waitUntil(cond, seconds)
    local deadline = now() + (seconds or 20)
    while not cond() do
        if now() > deadline then return false end
        WaitForEndOfFrame()
    end
    return true
end

local function readAll(path)
    local f = path and io.open(path, "rb")
    if not f then return "" end
    local s = f:read("*a")
    f:close()
    return s
end

-- Pictures the screen as the frame drew it into DEMO_OUT/<n>-<name>.png.
local pictures = 0
local function capture(name)
    local written
    Util.CaptureScreen(function(pic)
        pictures = pictures + 1
        local path = string.format("%s/%d-%s.png", out, pictures, name)
        local f = io.open(path, "wb")
        if f and pic then
            f:write(pic:EncodeToPNG())
            f:close()
            written = path
            Util.Log("demo: picture " .. path)
        else
            written = false
        end
    end)
    waitUntil(function() return written ~= nil end, 10)
    return written
end

local function find(name) return Engine.SceneObject.Find(name) end
local function textOf(name) return find(name):GetComponent("Text") end

-- The lobby's localised texts and its language button.
-- The table loads on first use and then takes the language from the preferences: load it first, so that the
-- choice made here is the one that stays.
local language = THAI
UILanguage.GetText(1)
UILanguage.SetLanguageType(language)
find("Title").transform.text_id = 1
find("Welcome").transform.text_id = 2
find("LanguageButton").transform:Find("Label").text_id = 3
-- Music on the camera's source, a click sound for the button.
Engine.SceneObject.New("UICamera")
SoundManager.Init()
SoundManager.PlayBacksound("lobby_music", true)
local toggles, clickLength = 0, 0
find("LanguageButton"):GetComponent("Button").clickEvent:AddListener(function()
    toggles = toggles + 1
    clickLength = SoundManager.PlaySound("click", 1, Vector3.New(0, 0, 0))
    language = language == THAI and ENGLISH or THAI
    UILanguage.SetLanguageType(language)
end)

-- The loading screen, over the lobby from the first frame.
local loadingScreen = Engine.Object.Instantiate(ResourceManager.LoadAsset("ui", "loading"))

-- The game connection: every message reaches the current handler.
local client = WebSocketClient.New()
local onSocket = function() end
MessageCenter.Register("Socket", function(c, cmd, payload)
    if c == client then onSocket(cmd, payload) end
end)

-- One encrypted round trip: sends text, waits for the server's "echo:" answer.
local function roundTrip(text)
    local answer
    onSocket = function(cmd, payload)
        if cmd == ECHO_SECRET then answer = ByteBuffer.New(payload) end
    end
    local b = ByteBuffer.New()
    b:WriteString(text)
    client:Send(ECHO_SECRET, b:ToLuaBytes())
    if not waitUntil(function() return answer ~= nil end, 15) then return nil end
    return answer:ReadBuffer(5) == "echo:" and answer:ReadString() or nil
end

StartCoroutine(function()
    os.execute("mkdir -p '" .. out .. "'")

    -- 1. The loading screen: the bar creeps, the tip is Thai.
    WaitForSeconds(1.2)
    local l = UILoading.instance
    local bar = l.slider.value
    stage("loading", UILoading.IsLoading() and l.isFullScreen and bar > 0 and bar < 10 and l.TipsLabel.text == "กำลังโหลด"
          and capture("loading"), "bar " .. bar .. ", tip " .. l.TipsLabel.text)
    UILoading.Hide()
    waitUntil(function() return not UILoading.IsLoading() end, 10)
    Engine.Object.Destroy(loadingScreen)

    -- 2. The lobby in Thai, then in English after the player's tap on the language button.
    stage("lobby-thai", textOf("Title").text == "เดโมฮาร์ธ" and textOf("Welcome").text == "ยินดีต้อนรับสู่ล็อบบี้"
          and capture("lobby-thai"), textOf("Title").text)
    local t0 = Engine.Time.time
    while toggles == 0 and Engine.Time.time - t0 < 10 do WaitForEndOfFrame() end
    stage("lobby-english", toggles == 1 and textOf("Title").text == "Hearth demo"
          and textOf("Welcome").text == "Welcome to the lobby" and capture("lobby-english"), textOf("Title").text)

    -- 3. The tutorial guide: a round hole around the Claim button; a tap outside is swallowed, one inside
    -- reaches the button (the taps are in input.jsonl).
    local claims = 0
    find("Claim"):GetComponent("Button").clickEvent:AddListener(function() claims = claims + 1 end)
    local overlay = Engine.Object.Instantiate(ResourceManager.LoadAsset("guide", "GuideOverlay"), find("Canvas").transform)
    local guide = overlay:GetComponent("GuidePanel")
    guide:Guide(find("Claim"), GuideType.Circle)
    guide:SetFinger(true, Vector3.New(0, 0, 0))
    guide:SetDesc("Claim your reward", Vector2.New(200, 40), Vector3.New(0, 60, 0), true)
    local pictured = capture("guide")
    while Engine.Time.frameCount < 310 and Engine.Time.time - t0 < 20 do WaitForEndOfFrame() end
    local swallowed = toggles == 1 and claims == 0
    while claims == 0 and Engine.Time.frameCount < 340 and Engine.Time.time - t0 < 20 do WaitForEndOfFrame() end
    stage("guide", pictured and swallowed and claims == 1 and toggles == 1,
          string.format("language taps %d, claims %d", toggles, claims))
    Engine.Object.Destroy(overlay)
    WaitForEndOfFrame()

    -- 4. The login: RSA key exchange, the AES session key, an encrypted round trip.
    local state = "connecting"
    onSocket = function(cmd, payload)
        if cmd == Protocal.Connected then
            client:Send(HELLO, RSAUtil.GetClientPublicKey())
        elseif cmd == HELLO then
            RSAUtil.SetServerPublicKey(payload)
            client:Send(HALF, AESUtil.GetFirstHalfKey2Server())
        elseif cmd == HALF then
            AESUtil.SetSecondHalfKey2Client(payload)
            state = "keys"
        elseif cmd == Protocal.Exception or cmd == Protocal.Disconnect then
            state = "failed"
        end
    end
    if gameUrl then client:Connect(gameUrl) end
    waitUntil(function() return state ~= "connecting" end, 15)
    local login = state == "keys" and roundTrip("login:player")
    if login then textOf("Status").text = "Logged in as player (session key over RSA, messages in AES)" end
    stage("login", login == "login:player" and capture("login"), "state " .. state)

    -- 5. The avatar through the image cache, from the content server.
    local loader = Engine.SceneObject.New("ImageCache"):AddComponent("ImageUpDownLoader")
    local avatar = find("Avatar"):GetComponent("RawImage")
    if httpBase then loader:SetImageAsync(avatar, httpBase .. "/avatar.png", false) end
    local arrived = waitUntil(function() return avatar.texture ~= nil end, 15)
    stage("avatar", arrived and avatar.texture.width == 96 and capture("avatar"))

    -- 6. The chat: a message travels encrypted to the server and back.
    local lines = {}
    for _, text in ipairs({ "player: hello from Hearth", "player: สวัสดี" }) do
        local back = state == "keys" and roundTrip(text)
        if back then lines[#lines + 1] = back end
    end
    textOf("Chat").text = table.concat(lines, "\n")
    stage("chat", #lines == 2 and lines[2] == "player: สวัสดี" and capture("chat"), #lines .. " lines back")
    if client:IsConnected() then client:DisConnectServer() end

    -- 7. Life in the lobby: the reward counter counts up through a tween, the character idles in a loop, the
    -- music plays and the language button clicked.
    local reward = textOf("Reward")
    local counted
    DoTween.To(reward.transform, 0, 1500, 1, function(v) reward.text = "Reward " .. math.floor(v + 0.5) end)
        :OnComplete(function() counted = reward.text end)
    ResourceManager.LoadBundle("buddy")
    local buddy = find("Buddy")
    buddy:AddComponent("SkeletonGraphic").skeletonDataAsset = ResourceManager.LoadAsset("buddy", "buddy.skel")
    local loops = 0
    local spine = buddy:AddComponent("SpineGraphic")
    local idleLength = spine:SetAnim("idle", true, function() loops = loops + 1 end)
    local t1 = Engine.Time.time
    while (counted == nil or loops < 1) and Engine.Time.time - t1 < 5 do WaitForEndOfFrame() end
    WaitForSeconds(0.3) -- the character mid-way through its next loop
    local music = find("UICamera"):GetComponent("AudioSource")
    stage("lobby-life", counted == "Reward 1500" and math.abs(idleLength - 1) < 1e-3 and loops >= 1
          and music.isPlaying and music.clip.name == "lobby_music" and clickLength > 0 and capture("lobby-life"),
          string.format("counter %s, idle %.2f s x%d, music %s, click %s", tostring(counted), idleLength, loops,
                        tostring(music.isPlaying), tostring(clickLength)))
    -- Held in this pose from here on: later pictures are taken after waits on servers, at frames that differ
    -- from run to run, and should still come out the same.
    spine:SetAnimSpeed(0)

    -- 8. The shop: a purchase through the desktop host's sandbox store, a rewarded advert from the sandbox
    -- advert SDK, and analytics events written as lines for the collector.
    local cjson = require("cjson")
    Engine.SceneObject.New("AndroidCall"):AddComponent("AndroidCall")
    local ads = Engine.SceneObject.New("Ads"):AddComponent("ToponManager")
    Engine.SceneObject.New("Analytics"):AddComponent("FirebaseManager")
    ads:AddAutoLoadAdPlacementID("reward_video")
    CallAndroid.Charge('{"productId":"gem_60","amount":1}')
    local t2 = Engine.Time.time
    while #hostEvents < 2 and Engine.Time.time - t2 < 5 do WaitForEndOfFrame() end
    local paid = hostEvents[1] and hostEvents[1][1] == "RechargeResult" and cjson.decode(hostEvents[1][2]) or {}
    local bought = paid.code == 0 and paid.productId == "gem_60" and hostEvents[2] ~= nil
        and hostEvents[2][1] == "NotifyServerRechargeResult"
    FirebaseManager.LogEvent("purchase", "item", "gem_60")
    waitUntil(function() return readAll(logPath):find("onAdLoad :reward_video", 1, true) ~= nil end, 15)
    ads:ShowAutoAd("reward_video", "shop")
    waitUntil(function() return advert.closed ~= nil or advert.error ~= nil end, 15)
    FirebaseManager.LogEvent("advert_reward", "placement", "shop")
    local analytics = Engine.Application.persistentDataPath .. "/analytics/events.jsonl"
    waitUntil(function() return readAll(analytics):find("advert_reward", 1, true) ~= nil end, 10)
    local written = readAll(analytics)
    local logged = written:find('"purchase"', 1, true) ~= nil and written:find('"advert_reward"', 1, true) ~= nil
    textOf("Shop").text = string.format("%s · %s · %s", bought and "60 gems bought" or "no purchase",
        advert.reward and "advert rewarded" or "no advert", logged and "2 analytics events" or "no analytics")
    stage("shop", bought and advert.reward == "reward_video shop" and advert.closed == "reward_video" and logged
          and capture("shop"), string.format("bought %s, advert %s/%s/%s, analytics %s", tostring(bought),
          tostring(advert.reward), tostring(advert.closed), tostring(advert.error), tostring(logged)))

    -- 9. The content update: a signed bundle is downloaded, verified and run; an unsigned one is refused.
    local bundles = Engine.Application.persistentDataPath .. "/bundles/"
    local function download(name)
        local done
        ThreadDownloadFile.New(httpBase .. "/" .. name .. ".bundle", bundles .. name .. ".bundle", nil,
                               function(d) done = d end)
        waitUntil(function() return done ~= nil end, 15)
        return done ~= nil and done.error == nil or (done ~= nil and done.error == "")
    end
    Util.bundlesPath = bundles
    local gotSigned = httpBase and download("demoupdate")
    Util.AddSearchBundle("demoupdate")
    local okUpdate, update = pcall(require, "DemoUpdate")
    if okUpdate and type(update) == "table" then textOf("News").text = update.news end
    local gotUnsigned = httpBase and download("demorogue")
    Util.AddSearchBundle("demorogue")
    local rogueRan = pcall(require, "DemoRogue")
    local refusedLine = readAll(logPath):find("script bundle " .. bundles .. "demorogue.bundle refused", 1, true) ~= nil
    stage("update", gotSigned and okUpdate and textOf("News").text:find("season has begun", 1, true) ~= nil
          and gotUnsigned and not rogueRan and refusedLine and capture("update"),
          string.format("signed %s/%s, unsigned %s, rogue ran %s, refusal logged %s", tostring(gotSigned),
                        tostring(okUpdate), tostring(gotUnsigned), tostring(rogueRan), tostring(refusedLine)))

    -- 10. The loading screen again, as the updated game loads, now in English.
    -- The bar now creeps over the remembered time of the first load (about 1.2 s): half-way at 0.6 s.
    local again = Engine.Object.Instantiate(ResourceManager.LoadAsset("ui", "loading"))
    WaitForSeconds(0.6)
    local l2 = UILoading.instance
    local bar2 = l2 and l2.slider.value or -1
    stage("loading-english", l2 ~= nil and l2.sceneObject == again and UILoading.IsLoading() and bar2 > 0 and bar2 < 10
          and l2.TipsLabel.text == "loading..." and capture("loading-english"),
          "bar " .. bar2 .. ", tip " .. tostring(l2 and l2.TipsLabel.text))

    UILoading.Hide()
    waitUntil(function() return not UILoading.IsLoading() end, 10)

    -- The lobby again, as the update left it; the outcome also goes into DEMO_OUT/result.txt.
    local result = string.format("demo: %d stages passed, %d failed%s", #passed, #failed,
                                 #failed > 0 and (": " .. table.concat(failed, ", ")) or "")
    Util.Log(result)
    local f = io.open(out .. "/result.txt", "wb")
    if f then
        f:write(result, "\n")
        f:close()
    end
    -- In a window (DEMO_STAY) the lobby stays for the player; headless the run ends with the outcome.
    if not os.getenv("DEMO_STAY") then Engine.Application.Quit(#failed == 0 and 0 or 1) end
end)
Util.Log("demo: Main.lua ran")
