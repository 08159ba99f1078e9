#pragma once
// The game connection's transport while a session is recorded: the real transport underneath, every
// connection wrapped so that what arrives (open, frames, close, error, as the main thread receives them) and
// what the scripts send (connect, frames, close) is written to the recording, by frame.
#include <memory>

#include "net/websocket/WsTransport.h"

namespace hearth::app::session {

class Session;

class RecordingWsTransport final : public net::WsTransport {
public:
    RecordingWsTransport(Session& session, std::unique_ptr<net::WsTransport> inner)
        : session_(session), inner_(std::move(inner)) {}

    std::shared_ptr<net::WebSocket> create(const std::string& url) override;
    std::size_t pump() override { return inner_->pump(); }
    std::size_t liveConnections() const override { return inner_->liveConnections(); }

private:
    Session& session_;
    std::unique_ptr<net::WsTransport> inner_;
    int nextConnection_ = 1;
};

} // namespace hearth::app::session
