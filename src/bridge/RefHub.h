#pragma once
// Registry references held by host code (function and table handles) are counted here, and released here.
//
// A handle may be dropped on any thread (a worker finishing with a callback, a queued message going away), but
// the Lua state may only be touched on the main thread. A release on the main thread unrefs at once; anywhere
// else it queues the reference, and the state drains the queue on the main thread (LuaState::collectReleased).
// The hub outlives the state: handles that survive a closed state (tests) only count down.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

struct lua_State;

namespace hearth::bridge {

class Runtime;

class RefHub {
public:
    RefHub(lua_State* L, Runtime* runtime);

    // Counts a reference just taken with luaL_ref.
    void retain() { live_.fetch_add(1, std::memory_order_relaxed); }
    // Gives a reference back: unrefs it now on the main thread, queues it elsewhere.
    void release(int ref);
    // Unrefs every queued reference (main thread only); returns how many.
    std::size_t drain();
    // Called when the state closes: later releases only count down.
    void detach();

    // References taken and not yet given back (queued ones included).
    std::size_t live() const { return live_.load(std::memory_order_relaxed); }
    bool onMainThread() const { return std::this_thread::get_id() == mainThread_; }
    // The state and its runtime while open, nullptr after detach().
    lua_State* state() const { return L_; }
    Runtime* runtime() const { return runtime_; }

private:
    lua_State* L_;
    Runtime* runtime_;
    std::thread::id mainThread_;
    std::atomic<std::size_t> live_{0};
    std::mutex mutex_;
    std::vector<int> pending_;
};

} // namespace hearth::bridge
