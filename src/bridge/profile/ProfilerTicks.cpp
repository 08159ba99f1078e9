/*
 * Shares one LuaJIT profiler among several listeners. Adding or removing one calls restart, which
 * works out the combined mode from the list and starts the profiler with dispatch as its callback.
 */
#include "bridge/profile/ProfilerTicks.h"

#include <algorithm>
#include <string>

#include <lua.hpp>
#include <luajit.h>

#include "core/Error.h"

namespace hearth::bridge {

void ProfilerTicks::add(lua_State* L, Callback callback, void* data, int intervalMs, bool lines) {
    if (L_ && L_ != L) throw core::Error("LuaJIT's profiler already ticks for another Lua state");
    L_ = L;
    // The minimum of 1 matters because interval_ uses 0 to mean stopped.
    listeners_.push_back({callback, data, std::max(1, intervalMs), lines});
    restart();
}

void ProfilerTicks::remove(void* data) {
    std::erase_if(listeners_, [data](const Listener& l) { return l.data == data; });
    restart();
}

int ProfilerTicks::intervalMs() { return interval_; }

void ProfilerTicks::restart() {
    if (!L_) return;
    if (interval_ > 0) luaJIT_profile_stop(L_);
    interval_ = 0;
    // Forgetting the state lets a later add bind a different one.
    if (listeners_.empty()) {
        L_ = nullptr;
        return;
    }
    int interval = listeners_.front().intervalMs;
    bool lines = false;
    for (const Listener& l : listeners_) {
        interval = std::min(interval, l.intervalMs);
        lines = lines || l.lines;
    }
    interval_ = interval;
    // Listeners at 10 and 3 ms, one of them wanting lines, give "li3".
    const std::string mode = std::string(lines ? "l" : "f") + "i" + std::to_string(interval);
    luaJIT_profile_start(L_, mode.c_str(), &ProfilerTicks::dispatch, nullptr);
}

void ProfilerTicks::dispatch(void*, lua_State* L, int samples, int vmstate) {
    // A listener does not add or remove listeners from inside its tick (see the header).
    for (const Listener& l : listeners_) l.callback(l.data, L, samples, vmstate);
}

} // namespace hearth::bridge
