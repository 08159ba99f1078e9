#include "net/Transport.h"

#include <mutex>

#include "core/Error.h"
#include "engine/Settings.h"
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

void Transport::configureFromSettings() {
    using engine::Settings;
    TransportConfig c;
    c.caFile = Settings::getString("ws_ca_file", "");
    auto positive = [](const char* key, std::int64_t fallback) {
        const std::int64_t v = Settings::getInt(key, fallback);
        if (v <= 0) throw core::Error(std::string("setting ") + key + " must be a positive whole number");
        return v;
    };
    c.maxMessageBytes = static_cast<std::size_t>(positive("ws_max_message_bytes", static_cast<std::int64_t>(c.maxMessageBytes)));
    c.maxQueuedBytes = static_cast<std::size_t>(positive("ws_max_queued_bytes", static_cast<std::int64_t>(c.maxQueuedBytes)));
    c.pingInterval = std::chrono::milliseconds(positive("ws_ping_interval_ms", c.pingInterval.count()));
    c.idleTimeout = std::chrono::milliseconds(positive("ws_idle_timeout_ms", c.idleTimeout.count()));
    c.handshakeTimeout = std::chrono::milliseconds(positive("ws_handshake_timeout_ms", c.handshakeTimeout.count()));
    configure(c);
}

} // namespace hearth::net
