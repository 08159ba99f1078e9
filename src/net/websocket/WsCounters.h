#pragma once
// How many game frames this process's connections have sent and received, all connections together: the
// figures a load-test driver reads (the run's stats file). Counted where WebSocketClient hands a frame to its
// socket and where a message arrives, before it is decoded.
#include <atomic>
#include <cstdint>

namespace hearth::net {

class WsCounters {
public:
    static void countSent() { sent_.fetch_add(1, std::memory_order_relaxed); }
    static void countReceived() { received_.fetch_add(1, std::memory_order_relaxed); }
    static std::uint64_t sent() { return sent_.load(std::memory_order_relaxed); }
    static std::uint64_t received() { return received_.load(std::memory_order_relaxed); }
    static void reset();

private:
    static inline std::atomic<std::uint64_t> sent_{0}, received_{0};
};

} // namespace hearth::net
