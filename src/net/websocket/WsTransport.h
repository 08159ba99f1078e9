#pragma once
// The WebSocket transport of the platform layer: it makes connection objects and pumps their events onto the
// main thread. The real backend runs every connection on one network thread (BeastTransport); the null
// backend (NullWsTransport) fails every open, for builds and tests without a network.
//
// Wiring: the frame loop calls WsTransport::pumpAll() once per frame in its transport-pump phase; the
// application configures it with WsTransportConfig::fromSettings() at start and may install another backend.
// Backends are chosen and installed the way the HTTP transport's are (core::BackendSlot).
#include <cstddef>
#include <memory>
#include <string>

#include "net/websocket/WebSocket.h"
#include "net/websocket/WsTransportConfig.h"

namespace hearth::net {

class WsTransport {
public:
    virtual ~WsTransport() = default;

    // A new, unopened connection object for a ws or wss URL.
    virtual std::shared_ptr<WebSocket> create(const std::string& url) = 0;
    // Runs, on the calling (main) thread, the events queued so far. An error raised by a handler is logged
    // and the pump goes on with the next event. Returns how many events ran.
    virtual std::size_t pump() = 0;
    // How many connections are not yet finished (tests and shutdown).
    virtual std::size_t liveConnections() const = 0;
    // Every backend's pump logs an event whose handler threw this way (`what` null: not a std::exception).
    static void logEventFailure(const char* what);

    // ---- the process's transport ----
    // The backend for the settings: the real one (there is one kind; tests install the null one).
    static std::unique_ptr<WsTransport> choose(const WsTransportConfig& config);
    // The installed backend, chosen on first use.
    static WsTransport& current();
    // Replaces the process's transport (the app at start, tests); null: the next current() chooses again.
    static void install(std::unique_ptr<WsTransport> transport);
    // The frame's transport-pump phase.
    static std::size_t pumpAll();
    static void configure(const WsTransportConfig& config);
    static WsTransportConfig config();
};

} // namespace hearth::net
