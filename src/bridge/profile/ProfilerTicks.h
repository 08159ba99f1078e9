#pragma once
// The process's one LuaJIT profiler, shared by whoever needs its ticks: the frame watchdog (which checks for a
// runaway frame at every tick) and the script profiler (which records the running stack). LuaJIT runs one
// profiler per process; here each listener names the interval it needs and whether it needs line
// granularity, and the profiler runs at the shortest interval asked for, at line granularity when any
// listener asks for it. Every tick goes to every listener, in the order they were added.
//
// Restarting the profiler (a listener added or removed) drops the compiled traces; they are compiled again
// with the checks the new mode needs. Main thread only, and never from inside a tick.
#include <vector>

struct lua_State;

namespace hearth::bridge {

class ProfilerTicks {
public:
    // LuaJIT's tick: `samples` ticks since the last call, `vmstate` what the VM did at the tick ('N' compiled
    // code, 'I' interpreter, 'C' a C function, 'G' garbage collection, 'J' the compiler).
    using Callback = void (*)(void* data, lua_State* L, int samples, int vmstate);

    // Adds a listener on `L`; throws core::Error when the profiler already ticks for another state.
    static void add(lua_State* L, Callback callback, void* data, int intervalMs, bool lines);
    // Removes the listeners with `data`; the profiler stops with the last one.
    static void remove(void* data);
    // The interval the profiler runs at now (0: it does not run).
    static int intervalMs();

private:
    struct Listener {
        Callback callback;
        void* data;
        int intervalMs;
        bool lines;
    };
    static void restart();
    static void dispatch(void* unused, lua_State* L, int samples, int vmstate);

    static inline lua_State* L_ = nullptr;
    static inline std::vector<Listener> listeners_;
    static inline int interval_ = 0;
};

} // namespace hearth::bridge
