#pragma once
// The transport of builds and tests without a network: every connection fails when opened, with an error
// event delivered by the pump like a real one.
#include <functional>
#include <memory>

#include "core/WorkQueue.h"
#include "net/websocket/WsTransport.h"

namespace hearth::net {

class NullWsTransport final : public WsTransport {
public:
    std::shared_ptr<WebSocket> create(const std::string& url) override;
    std::size_t pump() override;
    std::size_t liveConnections() const override { return 0; }

    void post(std::function<void()> event) { events_.post(std::move(event)); }

private:
    core::WorkQueue events_;
};

} // namespace hearth::net
