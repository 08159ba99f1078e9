#include "net/websocket/BeastTransport.h"

#include "net/websocket/BeastLoop.h"
#include "net/websocket/BeastWebSocket.h"

namespace hearth::net {

BeastTransport::BeastTransport() : loop_(std::make_shared<BeastLoop>()) {}

// Connection objects still held elsewhere keep the loop (and its thread) alive until they go.
BeastTransport::~BeastTransport() = default;

std::shared_ptr<WebSocket> BeastTransport::create(const std::string& url) {
    return std::make_shared<BeastWebSocket>(loop_, url, WsTransport::config());
}

std::size_t BeastTransport::pump() { return loop_->pump(); }

std::size_t BeastTransport::liveConnections() const { return loop_->live.load(); }

std::size_t BeastTransport::queuedBytes() const { return loop_->queuedBytes(); }

} // namespace hearth::net
