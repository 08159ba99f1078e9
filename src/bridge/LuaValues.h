#pragma once
// Conversion between core::Value and the Lua stack.
//
// Into Lua: numbers of every kind become Lua numbers, except 64-bit integers that a double cannot hold
// exactly, which become LuaJIT int64_t / uint64_t cdata; strings and byte buffers become Lua strings of exactly
// their bytes; objects become their proxy (nil when missing); tables and functions that came from this state
// become themselves again, a host callable becomes a Lua function that calls it; an array becomes a table
// 1..n; Vector2/3/4, Quaternion and Color become tables with the bridge scripts' metatables.
//
// Out of Lua: numbers arrive as Double, strings as String (bytes, no conversion), int64/uint64 cdata as
// Int64/UInt64 (other numeric cdata as Double), a table with one of the value-type metatables as that kind,
// any other table as a TableRef, functions as CallableRef, proxies as their object; threads, light and foreign
// userdata and non-numeric cdata as nil.
#include <cstdint>

#include <lua.hpp>

#include "core/Value.h"

namespace hearth::bridge {

class Runtime;

void pushValueSlow(lua_State* L, Runtime& rt, const core::Value& value);
core::Value readValueSlow(lua_State* L, Runtime& rt, int index);

// Numbers and strings, by far the most common values on hot paths, are handled inline.
inline void pushValue(lua_State* L, Runtime& rt, const core::Value& value) {
    if (value.kind() == core::ValueKind::Double) {
        lua_pushnumber(L, value.raw<double>());
        return;
    }
    if (value.kind() == core::ValueKind::String) {
        const std::string& s = value.raw<std::string>();
        lua_pushlstring(L, s.data(), s.size());
        return;
    }
    pushValueSlow(L, rt, value);
}
inline core::Value readValue(lua_State* L, Runtime& rt, int index) {
    if (lua_type(L, index) == LUA_TNUMBER) return core::Value(lua_tonumber(L, index));
    return readValueSlow(L, rt, index);
}
// Appends the values at stack positions first..first+count-1 to `out`, numbers built in place.
inline void readValues(lua_State* L, Runtime& rt, int first, int count, core::Values& out) {
    out.reserve(out.size() + static_cast<std::size_t>(count));
    for (int i = first; i < first + count; ++i) {
        if (lua_type(L, i) == LUA_TNUMBER)
            out.emplace_back(lua_tonumber(L, i));
        else
            out.push_back(readValueSlow(L, rt, i));
    }
}

void pushInt64(lua_State* L, Runtime& rt, std::int64_t n);
void pushUInt64(lua_State* L, Runtime& rt, std::uint64_t n);
// Reads an int64_t/uint64_t cdata (or a Lua number) exactly; false for anything else.
bool readInteger64(lua_State* L, Runtime& rt, int index, core::Value& out);

// The same through the state's registered runtime, for callers that hold only the lua_State.
void push(lua_State* L, const core::Value& value);
core::Value read(lua_State* L, int index);

// The function that stands for a host callable inside Lua (its one upvalue holds the callable).
int callHostCallable(lua_State* L);
// Creates the metatable of the userdata that keeps a host callable alive (called once per state).
void createCallableMeta(lua_State* L, Runtime& rt);

} // namespace hearth::bridge
