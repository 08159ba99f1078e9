-- One bot of a swarm (`hearth swarm` gives it HEARTH_BOT_INDEX and HEARTH_BOT_COUNT; alone it is bot 0 of
-- 1): connects to the game server on PEER_PORT, makes 2 + index % 4 plain echo round trips, checks each
-- answer, closes and quits, with status 0 only when every echo came back as sent. The swarm test compares
-- what the bots sent and received with what the server counted. Time is wall-clock time: the server is a
-- real process.
local ok, socketCore = pcall(require, "socket.core")
local now = ok and socketCore.gettime or os.clock
local index = tonumber(os.getenv("HEARTH_BOT_INDEX") or "0")
local count = tonumber(os.getenv("HEARTH_BOT_COUNT") or "1")
local ECHO = 201
local rounds = 2 + index % 4

-- Every command travels in the clear.
function MainCall(name)
    if name == "NeedEncrypted" or name == "NeedDecrypted" then return false end
end

local c = WebSocketClient.New()
local got, failures, closed = 0, 0, false
local function payload(n) return "bot " .. index .. " of " .. count .. ", round " .. n end
local function fail(what)
    failures = failures + 1
    Util.LogError("FAIL " .. what)
end

MessageCenter.Register("Socket", function(client, cmd, data)
    if client ~= c then return end
    if cmd == Protocal.Connected then
        c:Send(ECHO, payload(1))
    elseif cmd == ECHO then
        got = got + 1
        if data ~= payload(got) then fail("echo " .. got .. " came back as " .. tostring(data)) end
        if got < rounds then c:Send(ECHO, payload(got + 1)) else c:DisConnectServer() end
    elseif cmd == Protocal.Disconnect then
        closed = true
    elseif cmd == Protocal.Exception then
        fail("connection error")
        closed = true
    end
end)
c:Connect("ws://127.0.0.1:" .. tostring(os.getenv("PEER_PORT")) .. "/")

local deadline = now() + 30
local ended = false
UpdateBeat:Add(function()
    if ended or not (closed or now() > deadline) then return end
    ended = true
    if not closed then fail("no close within 30 s") end
    if got ~= rounds then fail(got .. " echoes of " .. rounds) end
    if failures == 0 then Util.Log("bot " .. index .. " of " .. count .. ": " .. got .. " echoes") end
    Engine.Application.Quit(failures == 0 and 0 or 1)
end)
