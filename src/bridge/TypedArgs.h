#pragma once
// What the typed calls into scripts (LuaFunction::call<R>, LuaState::call<R> and invoke) accept as arguments,
// each pushed as it is, nothing allocated: numbers, booleans, strings, LuaName (an interned string), a script
// table handle (pushed as the table, without taking a count on the handle), and any core::Value; and how they
// read their one result.
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include <lua.hpp>

#include "bridge/LuaName.h"
#include "bridge/LuaTable.h"
#include "bridge/LuaValues.h"
#include "core/Value.h"

namespace hearth::bridge::typed {

inline void push(lua_State* L, Runtime&, double n) { lua_pushnumber(L, n); }
inline void push(lua_State* L, Runtime&, bool b) { lua_pushboolean(L, b); }
inline void push(lua_State* L, Runtime&, const char* s) { lua_pushstring(L, s); }
inline void push(lua_State* L, Runtime&, std::string_view s) { lua_pushlstring(L, s.data(), s.size()); }
inline void push(lua_State* L, Runtime&, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }
inline void push(lua_State* L, Runtime& rt, const LuaName& name) { name.push(L, rt); }
inline void push(lua_State* L, Runtime& rt, const core::TableRef& t) {
    // A handle of another state cannot cross; nil is the honest value.
    if (!t || typeid(*t) != typeid(LuaTable) || !static_cast<const LuaTable&>(*t).pushTo(L, rt)) lua_pushnil(L);
}
inline void push(lua_State* L, Runtime& rt, const core::Value& v) { pushValue(L, rt, v); }
template <class T> void push(lua_State* L, Runtime& rt, const T& v) {
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) <= 4)
        lua_pushnumber(L, static_cast<lua_Number>(v));
    else
        pushValue(L, rt, core::Value(v));
}

// The typed calls' stack, from the bottom: [handler][function][args...]; after the call [handler][result].
// Positions are taken from the top, so a call reads the stack height only on the way out of a failure.
[[noreturn]] void wrongResult(lua_State* L, const char* expected);

// The result on top as R (double: a number, or a string Lua converts to one; bool: its truth; core::Value),
// popped with the handler below it.
template <class R> R result(lua_State* L, Runtime& rt) {
    if constexpr (std::is_same_v<R, double>) {
        int isNumber = 0;
        const double n = lua_tonumberx(L, -1, &isNumber);
        if (!isNumber) wrongResult(L, "a number");
        lua_settop(L, -3);
        return n;
    } else if constexpr (std::is_same_v<R, bool>) {
        const bool b = lua_toboolean(L, -1) != 0;
        lua_settop(L, -3);
        return b;
    } else {
        static_assert(std::is_same_v<R, core::Value>, "a typed call's result is void, double, bool or core::Value");
        core::Value v = readValue(L, rt, -1);
        lua_settop(L, -3);
        return v;
    }
}

} // namespace hearth::bridge::typed
