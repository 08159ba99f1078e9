-- The game connection as scripts use it, against the test game server (tests/peers/game_server.py):
-- the RSA key exchange that yields the AES session key, an encrypted round trip of a ByteBuffer payload,
-- malformed frames that are dropped while the connection stays up, DisConnectServer, all over ws and over wss
-- with a CA made here with openssl, and the refusals of wss: a certificate for another host and one that no
-- trusted CA issued. Time is wall-clock time (frames are simulated and fast): the peers are real processes.
local ok, socketCore = pcall(require, "socket.core")
local now = ok and socketCore.gettime or os.clock
local failures = 0
local function check(cond, what)
    if cond then Util.Log("ok " .. what) else failures = failures + 1; Util.LogError("FAIL " .. what) end
end

-- Counts a script passes beyond the 32-bit range are refused as out of range, never wrapped or read as 0.
local function outOfRange(f)
    local ok, err = pcall(f)
    return not ok and tostring(err):find("out of range", 1, true) ~= nil
end
check(outOfRange(function() ByteBuffer.New():Seek(1e12) end)
      and outOfRange(function() ByteBuffer.New("abc"):ReadBuffer(2 ^ 31) end)
      and outOfRange(function() ByteBuffer.New("abc"):ReadBytes(0 / 0) end), "byte buffer counts out of range")

local HELLO, HALF, ECHO_SECRET, MALFORMED = 100, 101, 200, 902
local peersDir = os.getenv("HEARTH_TEST_PEERS")
local certs = Engine.Application.persistentDataPath .. "/certs" -- the ws_ca_file setting points here

-- The scripts decide which commands travel encrypted.
function MainCall(name, command)
    if name == "NeedEncrypted" or name == "NeedDecrypted" then return command == ECHO_SECRET end
end

local peers = {}
local function startPeer(args)
    local p = io.popen("/usr/bin/python3 " .. peersDir .. "/game_server.py --lifetime 60 " .. (args or ""), "r")
    local port, pid = p:read("*l"):match("PORT (%d+) PID (%d+)")
    peers[#peers + 1] = { handle = p, pid = pid }
    return port
end
local function stopPeers()
    for _, p in ipairs(peers) do os.execute("kill " .. p.pid); p.handle:close() end
    peers = {}
end

local steps = {}   -- the phases, run one after the other
local current      -- the phase in progress: { name, client, onSocket }
local function nextPhase()
    table.remove(steps, 1)
    current = nil
end

-- One exchange: connect, keys, encrypted round trip, (malformed frames), disconnect.
local function exchange(label, url, withMalformed)
    return function()
        local c = WebSocketClient.New()
        local got902, closes = 0, 0
        current = { client = c }
        current.onSocket = function(client, cmd, payload)
            if client ~= c then return end
            if cmd == Protocal.Connected then
                check(c:IsConnected(), label .. ": connected")
                c:Send(HELLO, RSAUtil.GetClientPublicKey())
            elseif cmd == HELLO then
                RSAUtil.SetServerPublicKey(payload)
                c:Send(HALF, AESUtil.GetFirstHalfKey2Server())
            elseif cmd == HALF then
                AESUtil.SetSecondHalfKey2Client(payload)
                check(#payload > 0, label .. ": key exchange")
                local b = ByteBuffer.New()
                b:WriteString("hello " .. label)
                b:WriteInt(-42)
                b:WriteShort(45820)
                c:Send(ECHO_SECRET, b:ToLuaBytes())
            elseif cmd == ECHO_SECRET then
                local r = ByteBuffer.New(payload)
                local prefix = r:ReadBuffer(5)
                local text, n, s = r:ReadString(), r:ReadInt(), r:ReadShort()
                check(prefix == "echo:" and text == "hello " .. label and n == -42 and s == 45820,
                    label .. ": encrypted round trip")
                if withMalformed then c:Send(MALFORMED, "") else c:DisConnectServer() end
            elseif cmd == MALFORMED then
                got902 = got902 + 1
                if got902 == 2 then
                    check(payload == "still here" and c:IsConnected(), label .. ": malformed frames dropped, connection up")
                    c:DisConnectServer()
                end
            elseif cmd == Protocal.Disconnect then
                closes = closes + 1
                current.settleUntil = now() + 0.3
                current.finish = function()
                    check(closes == 1, label .. ": one -3 after DisConnectServer")
                    nextPhase()
                end
            elseif cmd == Protocal.Exception then
                check(false, label .. ": unexpected error")
                nextPhase()
            end
        end
        c:Connect(url)
    end
end

local function refused(label, url)
    return function()
        local c = WebSocketClient.New()
        current = { client = c }
        current.onSocket = function(client, cmd)
            if client ~= c then return end
            check(cmd == Protocal.Exception and not c:IsConnected(), label .. ": refused with -2")
            nextPhase()
        end
        c:Connect(url)
    end
end

MessageCenter.Register("Socket", function(client, cmd, payload)
    if current and current.onSocket then current.onSocket(client, cmd, payload) end
end)

-- Peers and certificates.
os.execute("bash " .. peersDir .. "/make_certs.sh " .. certs .. " > /dev/null")
local wsPort = startPeer("")
local wssPort = startPeer("--tls " .. certs .. "/server.pem " .. certs .. "/server.key")
local wrongPort = startPeer("--tls " .. certs .. "/wronghost.pem " .. certs .. "/wronghost.key")
local selfPort = startPeer("--tls " .. certs .. "/selfsigned.pem " .. certs .. "/selfsigned.key")
steps = {
    exchange("ws", "ws://127.0.0.1:" .. wsPort .. "/", true),
    exchange("wss", "wss://localhost:" .. wssPort .. "/", false),
    refused("wss wrong host", "wss://127.0.0.1:" .. wrongPort .. "/"),
    refused("wss unknown issuer", "wss://127.0.0.1:" .. selfPort .. "/"),
}

local deadline = now() + 60
UpdateBeat:Add(function()
    local t = now()
    if current and current.finish and t >= current.settleUntil then current.finish() end
    if not current and #steps > 0 then steps[1]() end
    if #steps == 0 or t > deadline then
        if #steps > 0 then check(false, "finished within 60 s (stuck at step " .. (5 - #steps) .. ")") end
        stopPeers()
        if failures == 0 then Util.Log("ALL PASSED") end
        Engine.Application.Quit(failures == 0 and 0 or 1)
        deadline = math.huge
        steps = {}
    end
end)
