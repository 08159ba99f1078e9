#include "net/Transport.h"

#include <mutex>

#include "net/BeastTransport.h"

namespace hearth::net {

namespace {

struct Installed {
    std::mutex mutex;
    TransportConfig config;
    std::unique_ptr<Transport> transport;
};

Installed& installed() {
    // Never destroyed: connection objects held by static script state may outlive every static here.
    static Installed* i = new Installed;
    return *i;
}

} // namespace

Transport& Transport::current() {
    Installed& i = installed();
    std::lock_guard lock(i.mutex);
    if (!i.transport) i.transport = std::make_unique<BeastTransport>();
    return *i.transport;
}

void Transport::install(std::unique_ptr<Transport> transport) {
    Installed& i = installed();
    std::unique_ptr<Transport> old;
    {
        std::lock_guard lock(i.mutex);
        old = std::move(i.transport);
        i.transport = std::move(transport);
    }
}

std::size_t Transport::pumpAll() { return current().pump(); }

void Transport::configure(const TransportConfig& config) {
    Installed& i = installed();
    std::lock_guard lock(i.mutex);
    i.config = config;
}

TransportConfig Transport::config() {
    Installed& i = installed();
    std::lock_guard lock(i.mutex);
    return i.config;
}

} // namespace hearth::net
