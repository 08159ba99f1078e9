/*
 * Keeps the process's one transport in a backend slot and forwards the static calls to it. The
 * slot makes its backend through choose(), which returns a BeastTransport whatever the settings
 * say, unless install() has supplied another.
 */
#include "net/websocket/WsTransport.h"

#include "core/BackendSlot.h"
#include "net/websocket/BeastTransport.h"
#include "res/util/Util.h"

namespace hearth::net {

namespace {

core::BackendSlot<WsTransport, WsTransportConfig>& slot() {
    // Allocated once and never deleted, so the slot remains usable by static destructors running
    // at exit.
    static auto* s = new core::BackendSlot<WsTransport, WsTransportConfig>(&WsTransport::choose);
    return *s;
}

} // namespace

std::unique_ptr<WsTransport> WsTransport::choose(const WsTransportConfig&) { return std::make_unique<BeastTransport>(); }

WsTransport& WsTransport::current() { return slot().current(); }

void WsTransport::install(std::unique_ptr<WsTransport> transport) { slot().install(std::move(transport)); }

void WsTransport::logEventFailure(const char* what) {
    res::Util::LogError(what ? std::string("WebSocket event failed: ") + what : std::string("WebSocket event failed"));
}

std::size_t WsTransport::pumpAll() { return current().pump(); }

void WsTransport::configure(const WsTransportConfig& config) { slot().configure(config); }

WsTransportConfig WsTransport::config() { return slot().settings(); }

} // namespace hearth::net
