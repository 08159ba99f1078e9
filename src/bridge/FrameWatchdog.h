#pragma once
// A stop for frames that never end (a `while true do end` in a script). The frame loop arms the watchdog at
// the start of each frame and disarms it at the end; a thread of its own waits for that end. A frame still
// running past the limit is stopped from inside the script it is stuck in: at the script's next check,
// `onExpired` runs on the main thread with the report ("<what> ran longer than the frame time limit of
// <limit> s", then the script's traceback). It is meant not to return (the runner logs the report and ends
// the process); if it does, the script goes on and the frame is not reported again.
//
// The checks are LuaJIT's profiler ticks at line granularity: the one interruption that also reaches
// compiled code (a debug hook set from another thread does not: the trace of a `while true do end` never
// goes back to the interpreter, where hooks are looked at). With line granularity every trace checks for a
// pending tick where its source line changes, which costs a load and a branch; the ticks come every
// kTickMilliseconds of the process's CPU time (or more often, when the script profiler shares the ticks through
// ProfilerTicks). Only one profiler runs per process: while a watchdog lives, scripts must not start or stop
// jit.profile themselves.
//
// A frame stuck outside any script (a host call that blocks, a script waiting in a C function) reaches no
// check: after kGraceSeconds more, the watchdog's thread calls `onExpired` itself, with the report saying so
// in place of a traceback.
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

struct lua_State;

namespace hearth::bridge {

class LuaState;

class FrameWatchdog {
public:
    using Expired = std::function<void(const std::string& report)>;
    static constexpr int kTickMilliseconds = 20;
    static constexpr double kGraceSeconds = 1.0;

    // Starts watching `lua` (its profiler too: make the watchdog before scripts run, so that every trace is
    // compiled with its checks). `limitSeconds` > 0. Throws core::Error when another state holds the profiler.
    FrameWatchdog(LuaState& lua, double limitSeconds, Expired onExpired);
    ~FrameWatchdog();
    FrameWatchdog(const FrameWatchdog&) = delete;
    FrameWatchdog& operator=(const FrameWatchdog&) = delete;

    // A frame (or the boot) starts; `what` names it in the report: "frame 12".
    void arm(std::string what);
    // It ended in time.
    void disarm();

    double limitSeconds() const { return limit_; }

private:
    static void tick(void* self, lua_State* L, int samples, int vmstate);
    void watch();
    std::string headline() const; // under mutex_

    lua_State* L_;
    const double limit_;
    const Expired onExpired_;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool stopping_ = false;
    std::uint64_t generation_ = 0; // counts arms and disarms
    std::string what_;
    std::chrono::steady_clock::time_point deadline_;
    // Set by the thread once the armed frame is past its deadline; taken by the first tick that sees it.
    std::atomic<bool> expired_{false};
    std::atomic<std::uint64_t> reported_{0}; // the generation last reported (0: none)
    std::thread thread_;
};

} // namespace hearth::bridge
