/*
 * Forwards the process-wide transport calls to one shared backend slot, which is given
 * Transport::choose as its way to make a backend.
 */
#include "net/Transport.h"

#include "core/BackendSlot.h"
#include "net/BeastTransport.h"
#include "res/Util.h"

namespace hearth::net {

namespace {

// Made on the first call and never deleted, so it outlasts the destructors of other static
// objects.
core::BackendSlot<Transport, TransportConfig>& slot() {
    static auto* s = new core::BackendSlot<Transport, TransportConfig>(&Transport::choose);
    return *s;
}

} // namespace

// The configuration does not affect the choice.
std::unique_ptr<Transport> Transport::choose(const TransportConfig&) { return std::make_unique<BeastTransport>(); }

Transport& Transport::current() { return slot().current(); }

void Transport::install(std::unique_ptr<Transport> transport) { slot().install(std::move(transport)); }

// A null `what` gets the plain message, since appending a null pointer to a string is undefined.
void Transport::logEventFailure(const char* what) {
    res::Util::LogError(what ? std::string("WebSocket event failed: ") + what : std::string("WebSocket event failed"));
}

std::size_t Transport::pumpAll() { return current().pump(); }

void Transport::configure(const TransportConfig& config) { slot().configure(config); }

TransportConfig Transport::config() { return slot().settings(); }

} // namespace hearth::net
