#pragma once
// The WebSocket transport of the platform layer: it makes connection objects and pumps their events onto the
// main thread. The real backend runs every connection on one network thread (BeastTransport); the null
// backend (NullTransport) fails every open, for builds and tests without a network.
//
// Wiring: the frame loop calls Transport::pumpAll() once per frame in its transport-pump phase; the
// application calls Transport::configureFromSettings() at start and may install another backend.
#include <cstddef>
#include <memory>
#include <string>

#include "net/TransportConfig.h"
#include "net/WebSocket.h"

namespace hearth::net {

class Transport {
public:
    virtual ~Transport() = default;

    // A new, unopened connection object for a ws or wss URL.
    virtual std::shared_ptr<WebSocket> create(const std::string& url) = 0;
    // Runs, on the calling (main) thread, the events queued so far. An error raised by a handler is logged
    // and the pump goes on with the next event. Returns how many events ran.
    virtual std::size_t pump() = 0;
    // How many connections are not yet finished (tests and shutdown).
    virtual std::size_t liveConnections() const = 0;

    // ---- the process's transport ----
    // The installed backend; the real one is made on first use.
    static Transport& current();
    static void install(std::unique_ptr<Transport> transport);
    // The frame's transport-pump phase.
    static std::size_t pumpAll();
    static void configure(const TransportConfig& config);
    static TransportConfig config();
    // Copies the build settings in: ws_ca_file, ws_max_message_bytes, ws_max_queued_bytes,
    // ws_ping_interval_ms, ws_idle_timeout_ms, ws_handshake_timeout_ms (absent keys keep the defaults). Throws core::Error naming
    // a key whose value is not a positive whole number.
    static void configureFromSettings();
};

} // namespace hearth::net
