#pragma once
// The real WebSocket transport: Boost.Beast over Asio, every connection on one network thread, events queued
// for the main thread and run by pump().
#include <memory>

#include "net/Transport.h"

namespace hearth::net {

class BeastLoop;

class BeastTransport final : public Transport {
public:
    BeastTransport();
    ~BeastTransport() override;

    std::shared_ptr<WebSocket> create(const std::string& url) override;
    std::size_t pump() override;
    std::size_t liveConnections() const override;

private:
    std::shared_ptr<BeastLoop> loop_;
};

} // namespace hearth::net
