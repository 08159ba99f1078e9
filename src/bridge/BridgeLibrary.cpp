/*
 * Prepares a Lua state for the bridge by storing what the C++ side needs later as registry
 * references in the Runtime. The Lua helper chunk is compiled and run once, and its results are
 * split among those references. Scripts reach the C functions through globals and the
 * "bridge.native" entry of package.loaded, so the package library and ffi must be available
 * beforehand. The C functions registered with a Runtime carry it as a raw pointer upvalue, so it
 * must outlive them.
 */
#include "bridge/BridgeLibrary.h"

#include <cstring>
#include <string>

#include "bridge/ChunkLoader.h"
#include "bridge/ClassBinder.h"
#include "bridge/LuaValues.h"
#include "bridge/ObjectProxy.h"
#include "bridge/ProtectedCall.h"
#include "bridge/Runtime.h"
#include "bridge/StackGuard.h"
#include "core/Error.h"

namespace hearth::bridge {

namespace {

// Small Lua helpers the C++ side calls: ffi integer types, telling int64/uint64 cdata apart, protected table
// access for LuaTable, and the binder behind MessageFunc(func, self).
constexpr const char kHelpers[] = R"lua(
local ffi = require "ffi"
local int64, uint64 = ffi.typeof("int64_t"), ffi.typeof("uint64_t")
local istype, tonumber, pcall = ffi.istype, tonumber, pcall
local function cdataKind(v)
  if istype(int64, v) then return "i" end
  if istype(uint64, v) then return "u" end
  local ok, n = pcall(tonumber, v)
  if ok then return n end
  return nil
end
local function tableGet(t, k) return t[k] end
local function tableSet(t, k, v) t[k] = v end
local function bind(f, s) return function(...) return f(s, ...) end end
return int64, uint64, cdataKind, tableGet, tableSet, bind
)lua";

Runtime* upRuntime(lua_State* L) { return static_cast<Runtime*>(lua_touserdata(L, lua_upvalueindex(1))); }

// MessageFunc(func [, self]): a callable for host callbacks; with self it calls func(self, ...).
// Upvalues: Runtime*, the Lua binder.
int messageFunc(lua_State* L) {
    luaL_checktype(L, 1, LUA_TFUNCTION);
    // Without a self the function itself comes back, so it keeps its identity; settop drops a nil
    // second argument and any extras.
    if (lua_isnoneornil(L, 2)) {
        lua_settop(L, 1);
        return 1;
    }
    // Calls bind(func, self), which makes a new closure each time, so two calls with the same pair
    // give functions that do not compare equal.
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

// The position in kNames is cast straight to ValueType, so both must keep the same order:
// "Vector3" sits at 2 and becomes ValueType 2. A name not listed gives None.
ValueType valueTypeNamed(const char* name) {
    static constexpr const char* kNames[] = {"", "Vector2", "Vector3", "Vector4", "Quaternion", "Color"};
    for (int i = 1; i < 6; ++i)
        if (std::strcmp(name, kNames[i]) == 0) return static_cast<ValueType>(i);
    return ValueType::None;
}

// Keeps two mappings in step: valueMetas leads from a type to its metatable, valueKinds from a
// metatable to its type number.
int setValueType(lua_State* L) {
    Runtime* rt = upRuntime(L);
    const char* name = luaL_checkstring(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    const ValueType type = valueTypeNamed(name);
    if (type == ValueType::None) return luaL_argerror(L, 1, "not a bridge value type");
    int& slot = rt->valueMetas[static_cast<int>(type)];
    lua_rawgeti(L, LUA_REGISTRYINDEX, rt->valueKinds);
    // The old entry must go first, or tables still carrying the old metatable would keep reading
    // as this type while it lives. Passing the same metatable again works, since its entry is
    // added back below.
    if (slot != LUA_NOREF) { // forget the metatable it replaces
        lua_rawgeti(L, LUA_REGISTRYINDEX, slot);
        lua_pushnil(L);
        lua_rawset(L, -3);
        luaL_unref(L, LUA_REGISTRYINDEX, slot);
    }
    lua_pushvalue(L, 2);
    lua_pushinteger(L, static_cast<int>(type));
    lua_rawset(L, -3);
    lua_pop(L, 1);
    // This reference keeps the metatable alive; its weak key in valueKinds would not.
    lua_pushvalue(L, 2);
    slot = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
}

int setBeatEntries(lua_State* L) {
    Runtime* rt = upRuntime(L);
    // All three are checked before a slot changes, so a bad argument leaves the earlier entries in
    // place.
    for (int i = 1; i <= 3; ++i) luaL_checktype(L, i, LUA_TFUNCTION);
    for (int i = 0; i < 3; ++i) {
        luaL_unref(L, LUA_REGISTRYINDEX, rt->beatEntries[i]);
        lua_pushvalue(L, i + 1);
        rt->beatEntries[i] = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    return 0;
}

// Expects the receiving table on top of the stack and leaves it there.
void setRuntimeFunction(lua_State* L, Runtime& rt, const char* name, lua_CFunction fn) {
    lua_pushlightuserdata(L, &rt);
    lua_pushcclosure(L, fn, 1);
    lua_setfield(L, -2, name);
}

} // namespace

void openBridgeLibrary(lua_State* L, Runtime& rt) {
    StackGuard guard(L, "openBridgeLibrary");
    lua_pushcfunction(L, tracebackHandler);
    rt.traceback = luaL_ref(L, LUA_REGISTRYINDEX);

    // Weak values mean the cache does not keep a proxy alive by itself.
    lua_newtable(L); // object address -> proxy, weak values
    lua_createtable(L, 0, 1);
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    rt.proxies = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_newtable(L); // metatable -> value type; weak keys so a replaced metatable may go
    lua_createtable(L, 0, 1);
    lua_pushstring(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    rt.valueKinds = luaL_ref(L, LUA_REGISTRYINDEX);

    createPlainObjectMeta(L, rt);
    createCallableMeta(L, rt);

    // Either failure leaves one message on top. It is copied before the pop, after which Lua may
    // collect the string.
    if (luaL_loadbuffer(L, kHelpers, sizeof kHelpers - 1, "=bridge.helpers") != 0 || lua_pcall(L, 0, 6, 0) != 0) {
        std::string message = errorText(L, -1);
        lua_pop(L, 1);
        throw core::Error("bridge helpers failed: " + message);
    }
    // The binder is parked in the registry only because it lies above the other five results; the
    // MessageFunc closure then holds it as an upvalue and this reference is released.
    const int bind = luaL_ref(L, LUA_REGISTRYINDEX); // refs pop from the top: last result first
    rt.tableSet = luaL_ref(L, LUA_REGISTRYINDEX);
    rt.tableGet = luaL_ref(L, LUA_REGISTRYINDEX);
    rt.cdataKind = luaL_ref(L, LUA_REGISTRYINDEX);
    rt.uint64Type = luaL_ref(L, LUA_REGISTRYINDEX);
    rt.int64Type = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_pushcfunction(L, isNull);
    lua_setfield(L, LUA_GLOBALSINDEX, "IsNull");
    lua_pushlightuserdata(L, &rt);
    lua_rawgeti(L, LUA_REGISTRYINDEX, bind);
    lua_pushcclosure(L, messageFunc, 2);
    lua_setfield(L, LUA_GLOBALSINDEX, "MessageFunc");
    luaL_unref(L, LUA_REGISTRYINDEX, bind);

    lua_getfield(L, LUA_GLOBALSINDEX, "package");
    lua_getfield(L, -1, "loaded");
    lua_createtable(L, 0, 2);
    setRuntimeFunction(L, rt, "setValueType", setValueType);
    setRuntimeFunction(L, rt, "setBeatEntries", setBeatEntries);
    // The dot is part of one plain key, so require "bridge.native" finds the table already loaded
    // and runs no searcher.
    lua_setfield(L, -2, "bridge.native");
    lua_pop(L, 2);

    openChunkLoader(L, rt);
    openClassSupport(L, rt);
}

} // namespace hearth::bridge
