#pragma once
// What the Lua state may hold: every block of the state is allocated through allocate(), which counts the
// bytes in use and refuses a growth past the limit, so that a script allocating without bound gets Lua's
// "not enough memory" error (and the run goes on) instead of taking the machine's memory. A limit of 0 is none.
// Called on the thread running the state only (the state's allocator is never called from two at once).
#include <cstddef>

namespace hearth::bridge {

class MemoryBudget {
public:
    // The lua_Alloc of the state, with the budget as its user data.
    static void* allocate(void* budget, void* block, std::size_t oldSize, std::size_t newSize);

    std::size_t used() const { return used_; }
    std::size_t limit() const { return limit_; }
    // A limit below what is in use refuses every growth until the collector has freed enough.
    void setLimit(std::size_t bytes) { limit_ = bytes; }
    // Growths refused since the state was made.
    std::size_t refusals() const { return refusals_; }
    // Whether a growth was refused since the last time this was asked.
    bool takeRefused() {
        const bool refused = refusals_ != seen_;
        seen_ = refusals_;
        return refused;
    }

private:
    std::size_t used_ = 0;
    std::size_t limit_ = 0;
    std::size_t refusals_ = 0;
    std::size_t seen_ = 0;
};

} // namespace hearth::bridge
