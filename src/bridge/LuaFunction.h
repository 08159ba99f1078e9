#pragma once
// A script function held by host code (listeners, tweens, message handlers): a counted registry reference.
// The reference goes back to the state when the last CallableRef to it is dropped; off the main thread that
// release is queued and the state drains it (LuaState::collectReleased). Calling it runs the function on the
// main thread with the values as separate arguments and returns every result.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include <lua.hpp>

#include "bridge/LuaValues.h"
#include "bridge/ProtectedCall.h"
#include "bridge/RefHub.h"
#include "bridge/Runtime.h"
#include "bridge/TypedArgs.h"
#include "core/Callable.h"
#include "core/Value.h"

namespace hearth::bridge {

class LuaFunction final : public core::Callable {
public:
    // Takes a reference to the function at `index`.
    static core::CallableRef fromStack(lua_State* L, Runtime& rt, int index);

    LuaFunction(std::shared_ptr<RefHub> hub, int ref) : hub_(std::move(hub)), ref_(ref) {}
    ~LuaFunction() override;

    // Throws core::Error with the Lua message and traceback when the function fails, "stack overflow" when
    // the arguments do not fit, and a clear error off the main thread or after the state was closed.
    core::Values call(const core::Value* args, std::size_t count) override;
    using core::Callable::call;
    // The fast form of the same call, for callers that know what they pass and what they get back: the
    // arguments are pushed as they are (numbers, booleans, strings, core::Value), exactly one result is kept and
    // read as R (double, bool or core::Value; void: none), and nothing is allocated for the call (TypedArgs.h
    // lists what may be passed). Same errors as call(); a result that is not an R (for double: a number, or a
    // string Lua converts to one) fails too.
    template <class R, class... A> R call(const A&... args);
    // call() keeping no result: the arguments as separate values, nothing allocated.
    void invoke(const core::Value* args, std::size_t count);
    std::string describe() const override;

    // The runtime of the function's state; null once the state was closed.
    Runtime* runtime() const { return hub_->runtime(); }

    // Pushes the function when it belongs to the runtime's state; false (nothing pushed) otherwise.
    bool pushTo(lua_State* L, const Runtime& rt) const;

private:
    // The runtime to call in, once the checks every call makes passed (state open, main thread, stack room).
    Runtime& enter(std::size_t count) const {
        Runtime* rt = hub_->runtime();
        if (rt == nullptr || !hub_->onMainThread() || count > LUAI_MAXCSTACK ||
            !lua_checkstack(rt->L, static_cast<int>(count) + 6))
            refuse(rt);
        return *rt;
    }
    [[noreturn]] void refuse(const Runtime* rt) const;

    std::shared_ptr<RefHub> hub_;
    int ref_;
};

template <class R, class... A> R LuaFunction::call(const A&... args) {
    constexpr int nargs = static_cast<int>(sizeof...(A));
    Runtime& rt = enter(sizeof...(A));
    lua_State* L = rt.L;
    lua_rawgeti(L, LUA_REGISTRYINDEX, rt.traceback);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    (typed::push(L, rt, args), ...);
    callAboveHandler(L, nargs, std::is_void_v<R> ? 0 : 1);
    if constexpr (std::is_void_v<R>)
        lua_settop(L, -2);
    else
        return typed::result<R>(L, rt);
}

} // namespace hearth::bridge
