/*
 * Drives SocketHost from the other end of a real Unix domain socket, with both ends in one thread.
 * A test writes the host's lines first and then makes the call or pump that reads them, so nothing
 * has to run in parallel. Answers return from call or raise there, while messages pass through
 * pump and HostMessages::drain to the receiver, which collects them in got. Lines that cannot be
 * used show up only in the log.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "HostTestSupport.h"
#include "core/Error.h"
#include "engine/object/Engine.h"
#include "engine/platform/HostMessages.h"
#include "platform/SocketHost.h"

using namespace hearth;
using Result = engine::HostActivity::Result;
namespace fs = std::filesystem;

namespace {

// The host's end: a listening socket in a fresh folder and the one connection the game makes to it.
struct SocketHostTest : ::testing::Test {
    fs::path dir;
    std::string path;
    int listener = -1, peer = -1;
    std::unique_ptr<platform::SocketHost> host;
    std::vector<std::string> got;

    void SetUp() override {
        // The process id keeps test processes that run side by side apart; remove_all clears what
        // an earlier process with the same id may have left, since bind fails on an existing path.
        dir = fs::path(testing::TempDir()) / ("socket_host_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "h.sock").string();
        listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, path.data(), path.size());
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
        ASSERT_EQ(::listen(listener, 1), 0);
        // The lambda writes into the fixture, so it must not be called once the fixture is gone.
        engine::HostMessages::addReceiver("AndroidCall", [this](const std::string& m, const std::string& arg) {
            got.push_back(m + ":" + arg);
            return true;
        });
    }
    void connect(double timeout = 5, std::size_t maxLine = 1 << 20) {
        // The kernel completes a Unix stream connect as soon as the listener has queued it, so one
        // thread can connect first and accept afterwards.
        host = std::make_unique<platform::SocketHost>(platform::HostSocket::connect(path, 1, maxLine), timeout);
        peer = ::accept(listener, nullptr, nullptr);
        ASSERT_GE(peer, 0);
    }
    void TearDown() override {
        host.reset();
        if (peer >= 0) ::close(peer);
        if (listener >= 0) ::close(listener);
        fs::remove_all(dir);
        engine::Engine::instance().reset();
    }
    // The texts are far smaller than a socket buffer, so the write completes although the host is
    // not reading yet.
    void send(const std::string& text) { ASSERT_EQ(::write(peer, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
    // What the game wrote to the host so far.
    std::string received() {
        // MSG_DONTWAIT makes an empty socket return -1 at once, which becomes an empty string
        // instead of a test that hangs.
        char buffer[4096];
        const ssize_t n = ::recv(peer, buffer, sizeof(buffer), MSG_DONTWAIT);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
    }
};

} // namespace

TEST_F(SocketHostTest, ACallWaitsForItsAnswerAndMessagesMeanwhileWaitForTheDrain) {
    connect();
    // Written before the call: the answer to call 1, with messages around it and an answer to nobody.
    send(R"({"type":"message","object":"AndroidCall","method":"PayResult","arg":"r1"})" "\n"
         R"({"type":"result","id":77,"value":null})" "\n"
         R"({"type":"result","id":1,"value":"clip"})" "\n"
         R"({"type":"message","object":"AndroidCall","method":"NotifyServer","arg":"n1"})" "\n");
    test::LogSpy log;
    EXPECT_EQ(host->call("getClipboardContent", {}, Result::Text), core::Value("clip"));
    EXPECT_EQ(received(), R"({"type":"call","id":1,"method":"getClipboardContent","args":[],"result":"text"})" "\n");
    EXPECT_TRUE(got.empty()) << "nothing is delivered inside the call";
    // pump takes in what is left on the socket and drain delivers. The order is the host's,
    // although one message came before the answer and the other after it.
    host->pump();
    engine::HostMessages::drain();
    EXPECT_EQ(got, (std::vector<std::string>{"PayResult:r1", "NotifyServer:n1"}));
    EXPECT_TRUE(log.contains("external host: line 2 answers call 77, which nobody waits for")) << log.text();
}

TEST_F(SocketHostTest, ErrorsWrongAnswersAndSilenceRaiseInTheCaller) {
    // The wait is short because one of the cases below runs it out in full.
    connect(0.2);
    // Each answer is written just before its call (ids count from 1); the third call gets none.
    const std::vector<std::tuple<std::string, std::string, Result, std::string>> cases = {
        {R"({"type":"error","id":1,"message":"no method fly"})", "fly", Result::None, "host method fly failed: no method fly"},
        {R"({"type":"result","id":2,"value":7})", "getPhoneInfo", Result::Text,
         "host method getPhoneInfo answered something other than a text"},
        {R"({"type":"result","id":3,"value":"yes"})", "setClipboardContent", Result::Flag,
         "host method setClipboardContent answered something other than true or false"},
        {"", "query", Result::None, "host method query: the external host did not answer within 0.2 s"},
    };
    // A fresh host numbers its calls from 1, so the id in each answer must match the place of its
    // case in the list. The fourth, query, has an empty answer: nothing is sent and the call times
    // out.
    for (const auto& [answer, method, result, message] : cases) {
        if (!answer.empty()) send(answer + "\n");
        try {
            host->call(method, {}, result);
            ADD_FAILURE() << method << " passed";
        } catch (const core::Error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
    // The late answer to the silent call is logged, not taken for the next one.
    test::LogSpy log;
    // The call that timed out used up id 4, so the next one is call 5. It has to skip the late
    // answer and return the true that follows.
    send(R"({"type":"result","id":4,"value":null})" "\n" R"({"type":"result","id":5,"value":true})" "\n");
    EXPECT_EQ(host->call("setClipboardContent", {"x"}, Result::Flag), core::Value(true));
    EXPECT_TRUE(log.contains("answers call 4, which nobody waits for")) << log.text();
}

TEST_F(SocketHostTest, AConnectionThatClosesMidLineIsLoggedAndLaterCallsRaise) {
    connect();
    test::LogSpy log;
    // The second line stops after "me without a line end: these are the 44 bytes the log reports
    // as dropped.
    send(R"({"type":"message","object":"AndroidCall","method":"Call","arg":"before"})" "\n"
         R"({"type":"message","object":"AndroidCall","me)");
    ::close(peer);
    // Keeps TearDown from closing the same descriptor again, which by then could belong to
    // something else.
    peer = -1;
    host->pump();
    EXPECT_FALSE(host->connected());
    EXPECT_TRUE(log.contains("external host: the connection closed in the middle of a line (44 bytes dropped)")) << log.text();
    engine::HostMessages::drain();
    EXPECT_EQ(got, (std::vector<std::string>{"Call:before"})) << "what came whole is still delivered";
    try {
        host->call("query", {}, Result::None);
        ADD_FAILURE() << "a call to a closed host passed";
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "host method query: the external host closed the connection");
    }
}

TEST_F(SocketHostTest, BadAndOverlongLinesAreSkippedAndTheNextLinesStillCount) {
    // With a limit of 100 bytes the run of 200 x is dropped, while the last line, 68 bytes long,
    // passes.
    connect(5, 100);
    test::LogSpy log;
    send("not json\n" + std::string(200, 'x') + "\n" +
         R"({"type":"message","object":"AndroidCall","method":"Call","arg":"ok"})" "\n");
    host->pump();
    engine::HostMessages::drain();
    EXPECT_EQ(got, (std::vector<std::string>{"Call:ok"}));
    EXPECT_TRUE(log.contains("external host: line 1 was skipped: not JSON")) << log.text();
    EXPECT_TRUE(log.contains("external host: a line longer than 100 bytes (host_socket_max_line) was dropped")) << log.text();
}

// The socket file was never created, so the system's text for ENOENT ends the message.
TEST(HostSocketConnect, NoHostAtThePathFailsNamingIt) {
    const std::string path = (fs::path(testing::TempDir()) / "nobody-listens.sock").string();
    try {
        platform::HostSocket::connect(path, 0.1, 1024);
        ADD_FAILURE() << "connected to nothing";
    } catch (const core::Error& e) {
        EXPECT_EQ(std::string(e.what()), "cannot connect to the external host at " + path + ": No such file or directory");
    }
}
