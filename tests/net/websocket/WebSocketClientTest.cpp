// The game connection against the test game server (tests/peers/game_server.py) on 127.0.0.1.
#include "net/websocket/WebSocketClient.h"

#include <gtest/gtest.h>

#include "ConnectionTestSupport.h"
#include "GamePeerTestSupport.h"
#include "../NetTestSupport.h"
#include "core/Error.h"
#include "net/crypto/AESUtil.h"
#include "net/websocket/NullWsTransport.h"
#include "net/websocket/Protocal.h"
#include "net/crypto/RSAUtil.h"
#include "net/websocket/WsTransport.h"
#include "net/websocket/BeastTransport.h"
#include "host/MessageCenter.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>

#include <cstring>
#include <thread>

namespace hearth::net {
namespace {

using test::ConnectionHarness;
using test::GamePeer;

// Commands the test server knows, each triggering one behaviour there. Where a test waits for an
// answer it carries the same number, except that kBadCipher (904) is answered with frames of
// command 200.
constexpr int kHello = 100, kHalf = 101, kEchoSecret = 200, kEcho = 201, kClose = 900, kStall = 901,
              kMalformed = 902, kHuge = 903, kBadCipher = 904, kDrop = 905, kFlood = 907;

// Fixture for the tests that talk to a server over a socket. The transport and the AES and RSA
// keys are shared by the whole process, so each test starts with the keys reset and is given time
// at its end for its connections to go.
class Connection : public ::testing::Test {
protected:
    void SetUp() override {
        AESUtil::resetForTests();
        RSAUtil::resetForTests();
    }
    void TearDown() override {
        // Dropping the fixture's reference comes first, because it lets the client close its
        // connection; the loop below then pumps until the transport counts none. The keys are
        // reset only after that, as a session still running could need them.
        client.reset();
        // Every session of the test ends before the next test starts.
        harness.runUntil([] { return WsTransport::current().liveConnections() == 0; }, std::chrono::seconds(10));
        AESUtil::resetForTests();
        RSAUtil::resetForTests();
    }
    // Replaces the fixture's client, so a loop that calls this for each case lets go of the
    // previous one. Messages still queued can hold the old client a little longer.
    std::shared_ptr<WebSocketClient> newClient() {
        client = std::make_shared<WebSocketClient>();
        return client;
    }
    void send(int command, const std::string& payload) { client->Send(command, ByteSource(payload)); }

    // Pumps the flood of numbered messages the peer sends (kFlood) until all have come, one is out of order or
    // damaged, or the connection ends; each megabyte is checked and let go frame by frame. `checkTail` also
    // checks the last byte of each message's pattern.
    struct Flood {
        int arrived = 0;
        bool intact = true, ended = false, all = false;
    };
    // size is the length of the whole frame, so the payload has size - 18 bytes: a 4-byte number,
    // then a pattern whose last byte must equal its own offset modulo 256. For size 1048576 the
    // last payload index is 1048557 and the pattern offset 1048553, which gives 0xE9.
    Flood receiveFlood(int count, std::size_t size, bool checkTail) {
        Flood f;
        // This is the result of the wait, and the wait also stops at a damaged message or a lost
        // connection. Read it together with intact and ended before concluding that the whole
        // flood came.
        f.all = harness.runUntil(
            [&] {
                for (const auto& e : harness.events) {
                    f.ended = f.ended || e.command == Protocal::Exception || e.command == Protocal::Disconnect;
                    if (e.command != kFlood) continue;
                    // arrived starts at 0 and only grows, so -1 can never match it: a missing
                    // payload, or one of the wrong size, counts as damage and stops the wait.
                    std::int32_t number = -1;
                    if (e.payload && e.payload->size() == size - 18) std::memcpy(&number, e.payload->data(), 4);
                    // number matches only for a payload of the right size, so its last byte is there
                    f.intact = f.intact && number == f.arrived &&
                               (!checkTail ||
                                static_cast<unsigned char>((*e.payload)[size - 19]) == ((size - 23) & 0xFF));
                    ++f.arrived;
                }
                // Without this the next pass would count the same messages again, and a flood of
                // 200 messages of 1 MiB would pile up to 200 MiB here.
                harness.events.clear();
                return f.arrived == count || !f.intact || f.ended;
            },
            std::chrono::seconds(60));
        return f;
    }

    // Connects and carries out the key exchange; the session key is then the same on both sides.
    void exchangeKeys() {
        // The order matters: the server's public key is installed before the first half key is
        // prepared for the server, and the second half must be in before GetKey gives all 32
        // bytes. A failing ASSERT leaves only this helper; the calling test goes on.
        send(kHello, RSAUtil::GetClientPublicKey());
        auto pem = harness.waitFor(kHello);
        ASSERT_TRUE(pem && pem->payload);
        EXPECT_NE(pem->payload->find("-----BEGIN PUBLIC KEY-----"), std::string::npos);
        RSAUtil::SetServerPublicKey(*pem->payload);
        send(kHalf, AESUtil::GetFirstHalfKey2Server());
        auto half = harness.waitFor(kHalf);
        ASSERT_TRUE(half && half->payload);
        AESUtil::SetSecondHalfKey2Client(*half->payload);
        EXPECT_EQ(AESUtil::GetKey().size(), 32u);
    }

    ConnectionHarness harness;
    std::shared_ptr<WebSocketClient> client;
};

struct Route {
    const char* name;
    std::vector<std::string> peerOptions;
    bool secure;
    const char* host;
};

class ConnectionRoute : public Connection, public ::testing::WithParamInterface<Route> {};

TEST_P(ConnectionRoute, KeyExchangeAndAnEncryptedRoundTrip) {
    const Route& route = GetParam();
    std::vector<std::string> options = route.peerOptions;
    if (route.secure) {
        const std::string& certs = GamePeer::certDir();
        options.insert(options.end(), {"--tls", certs + "/server.pem", certs + "/server.key"});
        // Without the CA file the server's certificate would be refused, as the "unknown CA" case
        // further down shows. The configuration is set before Connect so that this connection uses
        // it.
        WsTransportConfig config;
        config.caFile = certs + "/ca.pem";
        harness.configure(config);
    }
    GamePeer peer(options);
    const std::string url = route.secure ? peer.secureUrl(route.host) : peer.url(route.host);
    newClient()->Connect(url);
    auto opened = harness.waitFor(Protocal::Connected);
    ASSERT_TRUE(opened) << route.name;
    EXPECT_EQ(opened->client, client.get());
    EXPECT_FALSE(opened->payload);
    EXPECT_TRUE(client->IsConnected());

    exchangeKeys();
    send(kEchoSecret, "hello \xC3\xA9");
    auto echo = harness.waitFor(kEchoSecret);
    ASSERT_TRUE(echo && echo->payload);
    EXPECT_EQ(*echo->payload, "echo:hello \xC3\xA9"); // the server decrypted ours and we decrypted its answer
    // The length is given because the text begins with a NUL byte, at which construction from a
    // plain char pointer would stop: 2 + 5 = 7 bytes. Payloads are binary and must come back with
    // that byte intact.
    send(kEcho, std::string("\x00\x01plain", 7));
    auto plain = harness.waitFor(kEcho);
    ASSERT_TRUE(plain && plain->payload);
    EXPECT_EQ(*plain->payload, std::string("\x00\x01plain", 7));

    client->DisConnectServer();
    // The client reports itself closed at once, while the Disconnect event still has to come
    // through the pump. The settle after it gives a second event time to appear before the counts
    // are taken.
    EXPECT_FALSE(client->IsConnected());
    ASSERT_TRUE(harness.waitFor(Protocal::Disconnect));
    harness.settle();
    EXPECT_EQ(harness.count(Protocal::Disconnect), 1);
    EXPECT_EQ(harness.count(Protocal::Exception), 0);
    for (const char* line : {"[Log]连接服务器地址：", "[Log]WebScoket OnOpen", "[Log]收到command: 100",
                             "[Log]收到command: 101", "[Log]收到command: 200", "[Log]WebScoket OnClosed"})
        EXPECT_TRUE(harness.logged(line)) << line;
    EXPECT_TRUE(harness.logged("连接服务器地址：" + url));
}

// The lambda's text becomes the end of each test's name, so a route name may hold only letters,
// digits and underscores, and no two may be equal.
INSTANTIATE_TEST_SUITE_P(
    WsAndWss, ConnectionRoute,
    ::testing::Values(Route{"ws", {}, false, "127.0.0.1"}, Route{"ws_no_deflate", {"--no-deflate"}, false, "127.0.0.1"},
                      Route{"ws_localhost", {}, false, "localhost"}, Route{"wss_ip", {}, true, "127.0.0.1"},
                      Route{"wss_name", {}, true, "localhost"}),
    [](const auto& info) { return std::string(info.param.name); });

// The cases are a server certificate whose CA is not configured, a self-signed one although the
// test CA is trusted, one for another host and one out of date. Each must end in Exception without
// Connected ever being posted, and the log must give the reason.
TEST_F(Connection, TlsRefusesServersItCannotVerify) {
    const std::string& certs = GamePeer::certDir();
    struct Case {
        const char* name;
        const char* cert;
        bool trustTestCa;
        const char* reason;
    } cases[] = {
        {"unknown CA", "server", false, "certificate verify failed"},
        {"self-signed", "selfsigned", true, "certificate verify failed"},
        {"wrong host", "wronghost", true, "mismatch"},
        {"expired", "expired", true, "certificate has expired"},
    };
    for (const Case& c : cases) {
        WsTransportConfig config;
        if (c.trustTestCa) config.caFile = certs + "/ca.pem";
        harness.configure(config);
        GamePeer peer({"--tls", certs + "/" + c.cert + ".pem", certs + "/" + c.cert + ".key"});
        newClient()->Connect(peer.secureUrl());
        ASSERT_TRUE(harness.waitFor(Protocal::Exception)) << c.name;
        EXPECT_TRUE(harness.logged(c.reason)) << c.name;
        EXPECT_EQ(harness.count(Protocal::Connected), 0) << c.name;
    }
    harness.settle();
    EXPECT_EQ(harness.count(Protocal::Disconnect), 0);
}

TEST_F(Connection, AMissingCaFileIsAnError) {
    WsTransportConfig config;
    config.caFile = "/nonexistent/ca.pem";
    harness.configure(config);
    // No server is started: the CA file is the error that has to be reported, so the address only
    // needs to be a well-formed wss one.
    newClient()->Connect("wss://127.0.0.1:1/");
    ASSERT_TRUE(harness.waitFor(Protocal::Exception));
    EXPECT_TRUE(harness.logged("cannot load the CA file"));
}

TEST_F(Connection, TheServerEndingTheConnection) {
    struct Case {
        const char* name;
        int command;
        int status;
        int other;
    } cases[] = {
        {"close handshake", kClose, Protocal::Disconnect, Protocal::Exception},
        {"dropped connection", kDrop, Protocal::Exception, Protocal::Disconnect},
    };
    for (const Case& c : cases) {
        // A harness for each case, so that the counts of one ending do not mix with those of the
        // other.
        ConnectionHarness local;
        GamePeer peer;
        newClient()->Connect(peer.url());
        ASSERT_TRUE(local.waitFor(Protocal::Connected)) << c.name;
        send(c.command, "");
        // A close handshake gives Disconnect and a dropped connection gives Exception, exactly one
        // event either way. The settle leaves time for a wrong second one to turn up.
        ASSERT_TRUE(local.waitFor(c.status)) << c.name;
        local.settle();
        EXPECT_EQ(local.count(c.status), 1) << c.name;
        EXPECT_EQ(local.count(c.other), 0) << c.name;
        EXPECT_FALSE(client->IsConnected()) << c.name;
        // The client stays usable: it connects again when asked.
        client->ReConnect();
        ASSERT_TRUE(local.waitFor(Protocal::Connected)) << c.name;
        client->DisConnectServer();
        ASSERT_TRUE(local.waitFor(Protocal::Disconnect)) << c.name;
        // The old session has to be gone before the next case brings a new harness, or its late
        // events could be counted there.
        local.runUntil([] { return WsTransport::current().liveConnections() == 0; });
    }
}

// The addresses fail at different stages: the server answers 403 instead of upgrading, nothing
// accepts the connection on port 1, and the http address is not a WebSocket one at all. Even the
// last is not thrown by Connect but arrives as the Exception event, whose code is -2.
TEST_F(Connection, AnErrorIsLoggedWithItsReasonAndEndsWithOneMinusTwo) {
    GamePeer peer;
    struct Case {
        std::string url;
        const char* logged;
    } cases[] = {
        {peer.url("127.0.0.1", "/forbidden"), "Error Msg: Status Code from Server: 403 and Message: Forbidden"},
        {"ws://127.0.0.1:1/", "Error Msg: cannot connect"},
        {"http://127.0.0.1/", "Error Msg: bad WebSocket address"},
    };
    for (const Case& c : cases) {
        newClient()->Connect(c.url);
        ASSERT_TRUE(harness.waitFor(Protocal::Exception)) << c.url;
        EXPECT_TRUE(harness.logged("[Log]WebScoket OnError")) << c.url;
        EXPECT_TRUE(harness.logged(c.logged)) << c.url;
    }
    harness.settle();
    EXPECT_EQ(harness.count(Protocal::Connected), 0);
    EXPECT_EQ(harness.count(Protocal::Disconnect), 0);
}

TEST_F(Connection, ASilentServerIsGivenUp) {
    WsTransportConfig config;
    // About eight pings fit into the 800 ms limit, so a server that answers them is heard from
    // well before the time runs out.
    config.pingInterval = std::chrono::milliseconds(100);
    config.idleTimeout = std::chrono::milliseconds(800); // shortened from 10 s so the test stays short
    harness.configure(config);
    GamePeer peer;
    newClient()->Connect(peer.url());
    ASSERT_TRUE(harness.waitFor(Protocal::Connected));
    // Pings keep an answering server alive well past the idle time.
    harness.settle(std::chrono::milliseconds(1500));
    // 1500 ms without a game message, nearly twice the limit, have passed here; only the answers
    // to the pings can have kept the connection open.
    EXPECT_TRUE(client->IsConnected());
    // From here the server no longer answers, so 800 ms pass with nothing received and the client
    // gives up. That is an Exception, and no Disconnect may follow it.
    send(kStall, "");
    ASSERT_TRUE(harness.waitFor(Protocal::Exception));
    EXPECT_TRUE(harness.logged("nothing received"));
    harness.settle();
    EXPECT_EQ(harness.count(Protocal::Disconnect), 0);
}

TEST_F(Connection, MalformedFramesAreDroppedAndTheConnectionStays) {
    GamePeer peer;
    newClient()->Connect(peer.url());
    ASSERT_TRUE(harness.waitFor(Protocal::Connected));
    send(kMalformed, "");
    // Two waits for the same command return successive frames, while count covers all that came.
    // The total of 2 below is thus the two readable frames; the two malformed ones leave only
    // their log lines.
    auto odd = harness.waitFor(kMalformed);
    ASSERT_TRUE(odd && odd->payload);
    EXPECT_EQ(*odd->payload, "odd marker"); // the marker is not checked
    auto last = harness.waitFor(kMalformed);
    ASSERT_TRUE(last && last->payload);
    EXPECT_EQ(*last->payload, "still here");
    EXPECT_TRUE(harness.logged("[Error]WebSocket frame dropped: frame of 10 bytes is shorter than the 18-byte header"));
    EXPECT_TRUE(harness.logged("[Error]WebSocket frame dropped: frame length field 5 is below 16"));
    EXPECT_EQ(harness.count(kMalformed), 2);
    EXPECT_TRUE(client->IsConnected());
}

TEST_F(Connection, APayloadThatDoesNotDecryptIsLoggedAndNotPosted) {
    GamePeer peer;
    newClient()->Connect(peer.url());
    ASSERT_TRUE(harness.waitFor(Protocal::Connected));
    // Decryption needs the session key, so the exchange comes first. The server then sends a frame
    // of command 200 that does not decrypt and a good one with the same command, so a count of 1
    // shows that the bad frame was never posted.
    exchangeKeys();
    send(kBadCipher, "");
    auto after = harness.waitFor(kEchoSecret);
    ASSERT_TRUE(after && after->payload);
    EXPECT_EQ(*after->payload, "after");
    EXPECT_EQ(harness.count(kEchoSecret), 1);
    EXPECT_TRUE(harness.logged("[Error]WebSocket frame of command 200 dropped"));
    EXPECT_TRUE(client->IsConnected());
}

TEST_F(Connection, MessagesOverTheLimitEndTheConnection) {
    // The limit has to hold in the same way whether or not the server may compress, so the whole
    // test runs once for each setting with a harness of its own.
    for (bool deflate : {true, false}) {
        ConnectionHarness local;
        WsTransportConfig config;
        config.maxMessageBytes = 1 << 20;
        local.configure(config);
        GamePeer peer(deflate ? std::vector<std::string>{} : std::vector<std::string>{"--no-deflate"});
        newClient()->Connect(peer.url());
        ASSERT_TRUE(local.waitFor(Protocal::Connected));
        // The number sent is the size of the whole frame: 1048576 - 64 = 1048512 bytes, of which
        // 1048494 are payload after the 18-byte header.
        send(kHuge, std::to_string((1 << 20) - 64)); // just under: arrives whole
        auto fits = local.waitFor(kHuge);
        ASSERT_TRUE(fits && fits->payload) << deflate;
        EXPECT_EQ(fits->payload->size(), static_cast<std::size_t>((1 << 20) - 64 - 18));
        // 3 MiB against a limit of 1 MiB. No part of this message may be delivered, so the count
        // of kHuge stays at 1 from the message that fitted.
        send(kHuge, std::to_string(3 << 20));
        ASSERT_TRUE(local.waitFor(Protocal::Exception)) << deflate;
        EXPECT_TRUE(local.logged("larger than the limit of 1048576 bytes")) << deflate;
        EXPECT_EQ(local.count(kHuge), 1);
        local.settle();
        EXPECT_EQ(local.count(Protocal::Disconnect), 0);
    }
}

TEST_F(Connection, APeerFasterThanTheGameIsHeldBackAndNothingIsLost) {
    // 200 messages of 1 MiB are 25 times the 8 MiB bound, so the transport cannot just take
    // everything in: it has to stop reading and make the server wait. The message limit of 2 MiB
    // keeps single messages from being refused for their size.
    constexpr std::size_t kBound = 8u << 20, kMessage = 1u << 20;
    constexpr int kCount = 200;
    WsTransportConfig config;
    config.maxQueuedBytes = kBound;
    config.maxMessageBytes = 2u << 20;
    config.pingInterval = std::chrono::milliseconds(100);
    config.idleTimeout = std::chrono::milliseconds(800); // shorter than the game stays behind below
    harness.configure(config);
    GamePeer peer({"--no-deflate"}); // plain frames: the peer's sends meet the held reads byte for byte
    newClient()->Connect(peer.url());
    ASSERT_TRUE(harness.waitFor(Protocal::Connected));
    // queuedBytes is asked of BeastTransport itself. The cast throws std::bad_cast if another
    // transport is installed, which is one reason why the null transport test puts a
    // BeastTransport back.
    auto& transport = dynamic_cast<BeastTransport&>(WsTransport::current());
    send(kFlood, std::to_string(kCount) + " " + std::to_string(kMessage));

    // The game pumps nothing for a while: the queue fills up to the bound and stays there.
    using Clock = std::chrono::steady_clock;
    std::size_t most = 0;
    std::optional<Clock::time_point> full;
    // Polls for up to 20 s without pumping the harness. full keeps the first moment the bound was
    // reached, and the loop goes on for 1500 ms after it: time to see whether the queue still
    // grows, and longer than the 800 ms idle timeout, so a pause the client itself imposed must
    // not be taken for a silent server.
    for (const auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end;) {
        const std::size_t queued = transport.queuedBytes();
        most = std::max(most, queued);
        if (!full && queued >= kBound) full = Clock::now();
        if (full && Clock::now() - *full > std::chrono::milliseconds(1500)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(full) << "the queue never reached the bound; at most " << most << " bytes";
    // One message of overshoot is allowed, since the message that crosses the bound is still taken
    // in whole: at most 8 + 1 = 9 MiB.
    EXPECT_LE(most, kBound + kMessage);

    // Then every message arrives, in order, and the connection is still there.
    const Flood f = receiveFlood(kCount, kMessage, false);
    // arrived has already been raised for the message that failed, so that message's number is
    // arrived - 1.
    EXPECT_TRUE(f.intact) << "message " << f.arrived - 1 << " out of order or damaged";
    EXPECT_TRUE(f.all) << f.arrived << " of " << kCount << " messages arrived";
    EXPECT_FALSE(f.ended) << "the connection ended";
    EXPECT_FALSE(harness.logged("nothing received"));
    EXPECT_TRUE(client->IsConnected());
}

TEST_F(Connection, TheDeflateOfferFollowsItsSetting) {
    for (bool offer : {true, false}) {
        // A listener that keeps the opening request and hangs up.
        boost::asio::io_context io;
        // Port 0 lets the system pick a free port, which local_endpoint gives further down. The
        // acceptor listens from here on, so the client can connect even before the thread reaches
        // accept.
        boost::asio::ip::tcp::acceptor acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        std::string request;
        std::thread server([&] {
            boost::asio::ip::tcp::socket socket(io);
            acceptor.accept(socket);
            boost::system::error_code ec;
            // Errors go into ec because an exception leaving the thread would end the process.
            // When the lambda returns, the socket closes without an answer, and that makes the
            // client's handshake fail.
            boost::asio::read_until(socket, boost::asio::dynamic_buffer(request), "\r\n\r\n", ec);
        });
        ConnectionHarness local;
        WsTransportConfig config;
        config.offerDeflate = offer;
        local.configure(config);
        newClient()->Connect("ws://127.0.0.1:" + std::to_string(acceptor.local_endpoint().port()) + "/");
        // Kept in a variable instead of asserted at once: returning early would destroy a thread
        // that is still joinable, which calls std::terminate. The join also has to come before
        // request is read, as the thread writes it.
        const bool ended = local.waitFor(Protocal::Exception).has_value();
        server.join();
        EXPECT_TRUE(ended) << offer;
        EXPECT_NE(request.find("Upgrade: websocket"), std::string::npos) << request;
        // Compares two truth values: the extension must be named in the request exactly when
        // offerDeflate is on.
        EXPECT_EQ(request.find("permessage-deflate") != std::string::npos, offer) << request;
        client.reset();
        local.runUntil([] { return WsTransport::current().liveConnections() == 0; }, std::chrono::seconds(10));
    }
}

TEST_F(Connection, LargeCompressedMessagesInARowArriveWhole) {
    // Deflated megabyte messages end mid-copy at arbitrary points of the read buffer; each one must still
    // come out whole and the connection stay up.
    constexpr std::size_t kMessage = 1u << 20;
    constexpr int kCount = 12;
    WsTransportConfig config;
    config.maxMessageBytes = 2u << 20;
    harness.configure(config);
    GamePeer peer; // deflate on
    newClient()->Connect(peer.url());
    ASSERT_TRUE(harness.waitFor(Protocal::Connected));
    send(kFlood, std::to_string(kCount) + " " + std::to_string(kMessage));
    // The tail is checked here because a message inflated wrongly near its end could still have
    // the right size and the right number at its front.
    const Flood f = receiveFlood(kCount, kMessage, true);
    EXPECT_TRUE(f.intact) << "message " << f.arrived - 1 << " out of order or damaged";
    EXPECT_TRUE(f.all) << f.arrived << " of " << kCount << " messages arrived";
    EXPECT_FALSE(f.ended) << "the connection ended";
    EXPECT_FALSE(harness.logged("incomplete deflate block"));
    EXPECT_TRUE(client->IsConnected());
}

TEST_F(Connection, ConnectKeepsAnOpenConnectionToTheSameAddress) {
    GamePeer peer;
    newClient()->Connect(peer.url());
    ASSERT_TRUE(harness.waitFor(Protocal::Connected));
    // The socket is kept for comparing identity: a second Connect to the same address must leave
    // this very one in place, while a Connect to another path must have replaced it by the time it
    // returns.
    const auto first = client->socket();
    client->Connect(peer.url());
    EXPECT_TRUE(harness.logged("[Log]当前连接正常，不需要重新连接"));
    EXPECT_EQ(client->socket(), first);
    // Another address replaces the connection; the old one closes without a -3.
    client->Connect(peer.url("127.0.0.1", "/other"));
    EXPECT_NE(client->socket(), first);
    ASSERT_TRUE(harness.waitFor(Protocal::Connected));
    harness.settle();
    EXPECT_EQ(harness.count(Protocal::Disconnect), 0);
    // Two in total, the first connection and the one to /other; the repeated Connect to the same
    // address adds none.
    EXPECT_EQ(harness.count(Protocal::Connected), 2);
    send(kEcho, "still");
    auto echo = harness.waitFor(kEcho);
    ASSERT_TRUE(echo && echo->payload);
    EXPECT_EQ(*echo->payload, "still");
}

TEST_F(Connection, NoAnswerFromTheScriptsMeansEncryptAndDecrypt) {
    // The handler takes the place of the scripts, which are asked whether a payload is to be
    // encrypted; nullopt means that nobody answered. The first half key alone is enough here,
    // because the same client encrypts and decrypts.
    harness.answer([](const core::Values&) -> std::optional<core::Values> { return std::nullopt; });
    AESUtil::GetFirstHalfkey();
    GamePeer peer;
    newClient()->Connect(peer.url());
    ASSERT_TRUE(harness.waitFor(Protocal::Connected));
    // The server echoes the bytes it got: our ciphertext comes back and is decrypted again.
    send(kEcho, "abc");
    auto echo = harness.waitFor(kEcho);
    ASSERT_TRUE(echo && echo->payload);
    EXPECT_EQ(*echo->payload, "abc");
    // An empty answer counts as yes too.
    harness.answer([](const core::Values&) -> std::optional<core::Values> { return core::Values{}; });
    send(kEcho, "def");
    echo = harness.waitFor(kEcho);
    ASSERT_TRUE(echo && echo->payload);
    EXPECT_EQ(*echo->payload, "def");
}

TEST_F(Connection, ABadAnswerOrMissingKeyFailsTheSendAndSendsNothing) {
    GamePeer peer;
    newClient()->Connect(peer.url());
    ASSERT_TRUE(harness.waitFor(Protocal::Connected));
    // An answer that is present must be a boolean, unlike a missing or empty one, which counts as
    // yes. The failure is thrown out of Send to the caller.
    harness.answer([](const core::Values&) -> std::optional<core::Values> { return core::Values{core::Value()}; });
    EXPECT_THROW(send(kEcho, "x"), core::Error); // nil is not a boolean
    harness.answer([](const core::Values&) -> std::optional<core::Values> { return core::Values{core::Value(true)}; });
    EXPECT_THROW(send(kEcho, "y"), core::Error); // no session key yet
    EXPECT_THROW(client->Send(kEcho, ByteSource()), core::Error);
    harness.answer([](const core::Values&) -> std::optional<core::Values> { return core::Values{core::Value(false)}; });
    send(kEcho, "z");
    auto echo = harness.waitFor(kEcho);
    ASSERT_TRUE(echo && echo->payload);
    EXPECT_EQ(*echo->payload, "z"); // the first frame to arrive: the failed ones were never sent
}

TEST_F(Connection, SendingWithoutAnOpenConnectionDoesNothing) {
    newClient();
    send(kEcho, "nowhere"); // no socket
    EXPECT_FALSE(client->IsConnected());
    client->ReConnect(); // no address yet: nothing happens
    EXPECT_FALSE(client->socket());
    GamePeer peer;
    client->Connect(peer.url());
    // A message sent while connecting is dropped, not kept for later: the first echo to arrive
    // below is "now".
    send(kEcho, "too early"); // still connecting
    ASSERT_TRUE(harness.waitFor(Protocal::Connected));
    send(kEcho, "now");
    auto echo = harness.waitFor(kEcho);
    ASSERT_TRUE(echo && echo->payload);
    EXPECT_EQ(*echo->payload, "now");
}

TEST_F(Connection, DisconnectingWhileConnectingGivesOneMinusThree) {
    GamePeer peer;
    newClient()->Connect(peer.url());
    // Called before any event of the attempt has been pumped. The client still owes exactly one
    // Disconnect (-3), and Connected must not be posted afterwards.
    client->DisConnectServer();
    ASSERT_TRUE(harness.waitFor(Protocal::Disconnect));
    harness.settle();
    EXPECT_EQ(harness.count(Protocal::Disconnect), 1);
    EXPECT_EQ(harness.count(Protocal::Connected), 0);
    EXPECT_EQ(harness.count(Protocal::Exception), 0);
}

TEST_F(Connection, ADiscardedClientClosesItsConnectionSilently) {
    GamePeer peer;
    newClient()->Connect(peer.url());
    ASSERT_TRUE(harness.waitFor(Protocal::Connected));
    // Cleared so that the check at the end sees only what follows the discarding. Not even a
    // Disconnect may be posted then, unlike after DisConnectServer.
    harness.events.clear();
    host::MessageCenter::resetForTests(); // the queued "Socket" messages held the client too
    client.reset();
    ASSERT_TRUE(harness.runUntil([] { return WsTransport::current().liveConnections() == 0; }));
    EXPECT_TRUE(harness.events.empty());
}

TEST_F(Connection, ScriptsMakeClientsAndReadTheStatusCodes) {
    const core::Value c = test::cls("WebSocketClient").construct({});
    ASSERT_TRUE(c.as<WebSocketClient>());
    EXPECT_FALSE(test::call(c, "IsConnected").asBool());
    // A command given as a number with a fraction is accepted without an error, and without a
    // connection the call has no effect.
    test::call(c, "Send", {core::Value(201.7), core::Value("x")}); // not open: nothing
    test::call(c, "ReConnect");
    // Close takes nil as its argument but refuses a number, as the next line shows.
    test::call(c, "Close", {core::Value()});
    EXPECT_THROW(test::call(c, "Close", {core::Value(1.0)}), core::Error);
    const core::ClassInfo& p = test::cls("Protocal");
    EXPECT_EQ(p.findStaticProperty("Connected")->read(nullptr).asInt64(), -1);
    EXPECT_EQ(p.findStaticProperty("Exception")->read(nullptr).asInt64(), -2);
    EXPECT_EQ(p.findStaticProperty("Disconnect")->read(nullptr).asInt64(), -3);
}

TEST(NullTransportTest, EveryOpenFailsThroughThePump) {
    // Swaps the transport of the whole process. The inner block makes the harness and the client
    // go before the other transport is put back, so neither outlives the one it was used with.
    WsTransport::install(std::make_unique<NullWsTransport>());
    {
        ConnectionHarness harness;
        auto client = std::make_shared<WebSocketClient>();
        // Connect returns normally although nothing can be opened; the failure comes as an event
        // through the pump, so callers handle it like any other failed connection.
        client->Connect("ws://127.0.0.1:9/");
        ASSERT_TRUE(harness.waitFor(Protocal::Exception, std::chrono::seconds(2)));
        EXPECT_TRUE(harness.logged("Error Msg: no network transport"));
    }
    WsTransport::install(std::make_unique<BeastTransport>());
}

TEST(TransportConfigTest, DefaultsAreTheDocumentedOnes) {
    const WsTransportConfig c;
    // 4 << 20 is 4194304 bytes, or 4 MiB. The two times belong together: with a ping each second,
    // a server has about ten chances to answer within the idle time.
    EXPECT_EQ(c.maxMessageBytes, 4u << 20);
    EXPECT_EQ(c.pingInterval, std::chrono::milliseconds(1000));
    EXPECT_EQ(c.idleTimeout, std::chrono::seconds(10));
    EXPECT_TRUE(c.caFile.empty());
}

} // namespace
} // namespace hearth::net
