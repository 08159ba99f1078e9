#pragma once
// The real WebSocket transport: Boost.Beast over Asio, every connection on one network thread, events queued
// for the main thread and run by pump().
#include <memory>

#include "net/websocket/WsTransport.h"

namespace hearth::net {

class BeastLoop;

class BeastTransport final : public WsTransport {
public:
    BeastTransport();
    ~BeastTransport() override;

    std::shared_ptr<WebSocket> create(const std::string& url) override;
    std::size_t pump() override;
    std::size_t liveConnections() const override;
    // Received message bytes waiting for the pump (held under the ws_max_queued_bytes bound).
    std::size_t queuedBytes() const;

private:
    std::shared_ptr<BeastLoop> loop_;
};

} // namespace hearth::net
