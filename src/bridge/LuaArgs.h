#pragma once
// Argument checks for code running inside guarded(): they throw core::Error (the standard "bad argument"
// text) instead of raising a Lua error from inside a try block, as luaL_check* would.
#include <string>
#include <string_view>

#include <lua.hpp>

#include "core/Error.h"

namespace hearth::bridge {

[[noreturn]] inline void throwArgError(lua_State* L, int index, const char* fn, const char* expected) {
    throw core::Error("bad argument #" + std::to_string(index) + " to '" + fn + "' (" + expected +
                      " expected, got " + luaL_typename(L, index) + ")");
}

inline lua_Number checkNumber(lua_State* L, int index, const char* fn) {
    if (lua_type(L, index) != LUA_TNUMBER) throwArgError(L, index, fn, "number");
    return lua_tonumber(L, index);
}

inline lua_Number optNumber(lua_State* L, int index, const char* fn, lua_Number fallback) {
    return lua_isnoneornil(L, index) ? fallback : checkNumber(L, index, fn);
}

// Strings only (numbers are not converted: the caller asked for bytes).
inline std::string_view checkString(lua_State* L, int index, const char* fn) {
    if (lua_type(L, index) != LUA_TSTRING) throwArgError(L, index, fn, "string");
    std::size_t len = 0;
    const char* s = lua_tolstring(L, index, &len);
    return {s, len};
}

inline void checkTable(lua_State* L, int index, const char* fn) {
    if (lua_type(L, index) != LUA_TTABLE) throwArgError(L, index, fn, "table");
}

inline void checkStack(lua_State* L, int extra) {
    if (!lua_checkstack(L, extra)) throw core::Error("stack overflow");
}

} // namespace hearth::bridge
