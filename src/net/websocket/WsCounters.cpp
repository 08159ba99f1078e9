/*
 * Zeroes both frame counters with two separate atomic stores, not in one step.
 */
#include "net/websocket/WsCounters.h"

namespace hearth::net {

void WsCounters::reset() {
    sent_.store(0, std::memory_order_relaxed);
    received_.store(0, std::memory_order_relaxed);
}

} // namespace hearth::net
