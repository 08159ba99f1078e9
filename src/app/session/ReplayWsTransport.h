#pragma once
// The game connection's transport while a session is replayed: no network. Connections are numbered in the
// order the scripts make them, as in the recording; each recorded event of a connection (open, frame, close,
// error) is delivered in the transport-pump phase of its recorded frame, and every connect, send and close of
// the scripts is checked against the recording.
#include <map>
#include <memory>

#include "net/websocket/WsTransport.h"

namespace hearth::app::session {

class Session;
class ReplayWebSocket;

class ReplayWsTransport final : public net::WsTransport {
public:
    explicit ReplayWsTransport(Session& session) : session_(session) {}

    std::shared_ptr<net::WebSocket> create(const std::string& url) override;
    std::size_t pump() override;
    std::size_t liveConnections() const override;

private:
    Session& session_;
    int nextConnection_ = 1;
    std::map<int, std::weak_ptr<ReplayWebSocket>> connections_;
};

} // namespace hearth::app::session
