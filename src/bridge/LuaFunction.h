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
    // read as R (double, bool or core::Value; void: none), and nothing is allocated for the call. The handler
    // of an open batch (HandlerSlot) is used. Same errors as call(); a result that is not an R (for double: a
    // number, or a string Lua converts to one) fails too.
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
    Runtime& enter(std::size_t count) const;
    static void push(lua_State* L, Runtime& rt, double n) { lua_pushnumber(L, n); }
    static void push(lua_State* L, Runtime& rt, bool b) { lua_pushboolean(L, b); }
    static void push(lua_State* L, Runtime& rt, const char* s) { lua_pushstring(L, s); }
    static void push(lua_State* L, Runtime& rt, std::string_view s) { lua_pushlstring(L, s.data(), s.size()); }
    static void push(lua_State* L, Runtime& rt, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }
    static void push(lua_State* L, Runtime& rt, const core::Value& v) { pushValue(L, rt, v); }
    template <class T> static void push(lua_State* L, Runtime& rt, const T& v) { pushValue(L, rt, core::Value(v)); }
    template <class R> static R result(lua_State* L, Runtime& rt, int base);
    [[noreturn]] static void wrongResult(lua_State* L, int base, const char* expected);

    std::shared_ptr<RefHub> hub_;
    int ref_;
};

template <class R> R LuaFunction::result(lua_State* L, Runtime& rt, int base) {
    if constexpr (std::is_same_v<R, double>) {
        int isNumber = 0;
        const double n = lua_tonumberx(L, -1, &isNumber);
        if (!isNumber) wrongResult(L, base, "a number");
        lua_settop(L, base);
        return n;
    } else if constexpr (std::is_same_v<R, bool>) {
        const bool b = lua_toboolean(L, -1) != 0;
        lua_settop(L, base);
        return b;
    } else {
        static_assert(std::is_same_v<R, core::Value>, "LuaFunction::call<R>: R is void, double, bool or core::Value");
        core::Value v = readValue(L, rt, -1);
        lua_settop(L, base);
        return v;
    }
}

template <class R, class... A> R LuaFunction::call(const A&... args) {
    Runtime& rt = enter(sizeof...(A));
    lua_State* L = rt.L;
    const int base = lua_gettop(L);
    const int handler = HandlerSlot::handlerFor(L, rt, base);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    (push(L, rt, args), ...);
    callFixedUnderHandler(L, handler, static_cast<int>(sizeof...(A)), std::is_void_v<R> ? 0 : 1, base);
    if constexpr (std::is_void_v<R>)
        lua_settop(L, base);
    else
        return result<R>(L, rt, base);
}

} // namespace hearth::bridge
