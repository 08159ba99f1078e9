#pragma once
// The main thread's side of one connection of the real transport: the state scripts see, the handlers, and
// the session that does the work on the network thread. The session's events reach deliver*() through the
// loop's queue, so they run on the main thread, in order, and only while this object lives.
#include <memory>
#include <string>

#include "net/websocket/WebSocket.h"
#include "net/websocket/WsTransportConfig.h"

namespace hearth::net {

class BeastLoop;
class BeastSession;

class BeastWebSocket final : public WebSocket, public std::enable_shared_from_this<BeastWebSocket> {
public:
    BeastWebSocket(std::shared_ptr<BeastLoop> loop, std::string url, WsTransportConfig config);
    ~BeastWebSocket() override;

    void open() override;
    void send(std::string message) override;
    void close() override;
    State state() const override { return state_; }
    const std::string& url() const override { return url_; }

    // Main thread, from the pump.
    void deliverOpen();
    void deliverBinary(std::string message);
    void deliverText(std::string message);
    void deliverClosed(int code, std::string reason);
    void deliverError(const WebSocketError& error);

private:
    std::shared_ptr<BeastLoop> loop_; // kept alive while any connection object is
    std::string url_;
    WsTransportConfig config_;
    State state_ = State::Initial;
    std::shared_ptr<BeastSession> session_;
};

} // namespace hearth::net
