/*
 * Host code on any thread gives its registry references back through this hub. The main thread
 * unrefs directly, while other threads fill a mutex-guarded queue that drain() empties.
 */
#include "bridge/RefHub.h"

#include <lua.hpp>

namespace hearth::bridge {

RefHub::RefHub(lua_State* L, Runtime* runtime) : L_(L), runtime_(runtime), mainThread_(std::this_thread::get_id()) {}

void RefHub::release(int ref) {
    if (ref == LUA_NOREF || ref == LUA_REFNIL) return;
    if (L_ != nullptr && onMainThread()) {
        luaL_unref(L_, LUA_REGISTRYINDEX, ref);
        live_.fetch_sub(1, std::memory_order_relaxed);
        return;
    }
    std::lock_guard lock(mutex_);
    // Tested again under the lock, since detach() may have closed the hub in between; a reference
    // queued after that would never be counted down.
    if (L_ == nullptr) {
        live_.fetch_sub(1, std::memory_order_relaxed);
        return;
    }
    pending_.push_back(ref);
}

std::size_t RefHub::drain() {
    std::vector<int> refs;
    {
        std::lock_guard lock(mutex_);
        // Swapping the queue out holds the lock only briefly, so releasing threads don't wait for
        // the unrefs.
        refs.swap(pending_);
    }
    if (L_ != nullptr)
        for (int ref : refs) luaL_unref(L_, LUA_REGISTRYINDEX, ref);
    live_.fetch_sub(refs.size(), std::memory_order_relaxed);
    return refs.size();
}

void RefHub::detach() {
    std::lock_guard lock(mutex_);
    live_.fetch_sub(pending_.size(), std::memory_order_relaxed);
    pending_.clear();
    L_ = nullptr;
    runtime_ = nullptr;
}

} // namespace hearth::bridge
