#pragma once
// The transport of builds and tests without a network: every connection fails when opened, with an error
// event delivered by the pump like a real one.
#include <deque>
#include <functional>
#include <memory>

#include "net/Transport.h"

namespace hearth::net {

class NullTransport final : public Transport {
public:
    std::shared_ptr<WebSocket> create(const std::string& url) override;
    std::size_t pump() override;
    std::size_t liveConnections() const override { return 0; }

    void post(std::function<void()> event) { events_.push_back(std::move(event)); }

private:
    std::deque<std::function<void()>> events_;
};

} // namespace hearth::net
