#include "bridge/FrameWatchdog.h"

#include <lua.hpp>
#include <luajit.h>

#include <cstdio>

#include "bridge/LuaState.h"
#include "bridge/profile/ProfilerTicks.h"
#include "core/Error.h"

namespace hearth::bridge {

namespace {
// Which watchdog holds the process's one profiler, to tell a second one apart.
std::atomic<FrameWatchdog*> profilerOwner{nullptr};
} // namespace

FrameWatchdog::FrameWatchdog(LuaState& lua, double limitSeconds, Expired onExpired)
    : L_(lua.handle()), limit_(limitSeconds), onExpired_(std::move(onExpired)) {
    if (!(limit_ > 0)) throw core::Error("the frame watchdog needs a limit above 0 seconds");
    FrameWatchdog* none = nullptr;
    if (!profilerOwner.compare_exchange_strong(none, this))
        throw core::Error("cannot watch frames: another Lua state's watchdog holds LuaJIT's profiler");
    // Line granularity (every trace checks where its source line changes), a tick at least every
    // kTickMilliseconds. Starting the profiler drops the compiled traces: from here on every trace carries the
    // tick checks.
    ProfilerTicks::add(L_, &FrameWatchdog::tick, this, kTickMilliseconds, true);
    thread_ = std::thread([this] { watch(); });
}

FrameWatchdog::~FrameWatchdog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    ProfilerTicks::remove(this);
    profilerOwner = nullptr;
}

void FrameWatchdog::arm(std::string what) {
    {
        std::lock_guard lock(mutex_);
        armed_ = true;
        ++generation_;
        what_ = std::move(what);
        deadline_ = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(limit_));
        expired_ = false;
    }
    changed_.notify_all();
}

void FrameWatchdog::disarm() {
    {
        std::lock_guard lock(mutex_);
        armed_ = false;
        ++generation_;
        expired_ = false;
    }
    changed_.notify_all();
}

std::string FrameWatchdog::headline() const {
    char limit[48];
    std::snprintf(limit, sizeof limit, "%g", limit_);
    return what_ + " ran longer than the frame time limit of " + limit + " s";
}

// On the main thread, at a tick inside a script (in the interpreter or in compiled code).
void FrameWatchdog::tick(void* data, lua_State* L, int, int) {
    auto* self = static_cast<FrameWatchdog*>(data);
    if (!self->expired_.load(std::memory_order_acquire) || !self->expired_.exchange(false)) return;
    std::string report;
    {
        // Only the main thread re-arms, and it is here: the frame cannot change under the lock.
        std::lock_guard lock(self->mutex_);
        report = self->headline();
        self->reported_ = self->generation_;
    }
    luaL_traceback(L, L, nullptr, 0);
    report += "\n";
    report += lua_tostring(L, -1);
    lua_pop(L, 1);
    self->onExpired_(report);
}

void FrameWatchdog::watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (!armed_) {
            changed_.wait(lock);
            continue;
        }
        const std::uint64_t frame = generation_;
        auto ended = [&] { return stopping_ || generation_ != frame; };
        if (changed_.wait_until(lock, deadline_, ended)) continue;
        expired_ = true; // the script's next tick reports it
        const auto late = deadline_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(kGraceSeconds));
        if (changed_.wait_until(lock, late, ended) || reported_ == frame) {
            changed_.wait(lock, ended);
            continue;
        }
        // No tick came: the frame is stuck where no script runs.
        expired_ = false;
        reported_ = frame;
        const std::string report = headline() + "\n(stuck outside any script: no script traceback)";
        lock.unlock();
        onExpired_(report);
        lock.lock();
        changed_.wait(lock, ended);
    }
}

} // namespace hearth::bridge
