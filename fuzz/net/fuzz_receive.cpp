// The receive path of the game connection: the bytes of one binary message go through the client's handler
// exactly as the transport's pump delivers them (header, the scripts' NeedDecrypted answer, AES decryption,
// the "Socket" post). The first byte chooses the scripts' answer; the rest is the message.
#include <cstdint>
#include <memory>
#include <string>

#include "host/HostServices.h"
#include "host/MessageCenter.h"
#include "net/crypto/AESUtil.h"
#include "net/websocket/WebSocketClient.h"
#include "net/websocket/WsTransport.h"
#include "res/util/Util.h"

using namespace hearth;

namespace {

class FakeSocket final : public net::WebSocket {
public:
    void open() override { state_ = State::Open; }
    void send(std::string) override {}
    void close() override { state_ = State::Closed; }
    State state() const override { return state_; }
    const std::string& url() const override { return url_; }

private:
    State state_ = State::Initial;
    std::string url_ = "ws://fuzz/";
};

class FakeWsTransport final : public net::WsTransport {
public:
    std::shared_ptr<net::WebSocket> create(const std::string&) override { return last = std::make_shared<FakeSocket>(); }
    std::size_t pump() override { return 0; }
    std::size_t liveConnections() const override { return 0; }
    std::shared_ptr<FakeSocket> last;
};

int answer = 0;
FakeWsTransport* transport = nullptr;
std::shared_ptr<net::WebSocketClient> client;

void setUp() {
    res::Util::hasLog = false; // the log lines are not what is under test
    auto t = std::make_unique<FakeWsTransport>();
    transport = t.get();
    net::WsTransport::install(std::move(t));
    host::HostServices::callFunction = [](const std::string&, const core::Values&) -> std::optional<core::Values> {
        switch (answer % 4) {
        case 0: return std::nullopt;                      // no script host: decrypt
        case 1: return core::Values{core::Value(false)};  // plain
        case 2: return core::Values{core::Value(true)};   // decrypt
        default: return core::Values{core::Value(1.0)};   // a wrong answer: the frame is dropped
        }
    };
    net::AESUtil::_KeyFirstHalf = "0123456789abcdef";
    net::AESUtil::SetSecondHalfKey("GHIJKLMNOPQRSTUV");
    client = std::make_shared<net::WebSocketClient>();
    client->Connect("ws://fuzz/");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    if (size == 0) return 0;
    answer = data[0];
    const auto& onBinary = transport->last->handlers().onBinary;
    onBinary(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    // Drain what was posted so the queue does not grow across runs.
    host::MessageCenter::resetForTests();
    return 0;
}
