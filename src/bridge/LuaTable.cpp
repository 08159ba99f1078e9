/*
 * Lets host code read and write a script table through an integer reference held in the Lua
 * registry. Gets, sets and length queries first fetch the runtime from the shared hub, which fails
 * once the state is closed; gets and sets then make a protected call to an accessor function also
 * kept in the registry. The hub count taken when a handle is created is given back by its
 * destructor.
 */
#include "bridge/LuaTable.h"

#include "bridge/LuaValues.h"
#include "bridge/ProtectedCall.h"
#include "bridge/RefHub.h"
#include "bridge/Runtime.h"
#include "bridge/StackGuard.h"
#include "core/Error.h"

namespace hearth::bridge {

core::TableRef LuaTable::fromStack(lua_State* L, Runtime& rt, int index) {
    lua_pushvalue(L, index);
    // luaL_ref pops the copy pushed above, so the caller's stack is left as it was and a negative
    // index works too.
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    rt.hub->retain();
    return std::make_shared<LuaTable>(rt.hub, ref);
}

LuaTable::~LuaTable() { hub_->release(ref_); }

Runtime& LuaTable::runtime() const {
    Runtime* rt = hub_->runtime();
    if (rt == nullptr) throw core::Error("cannot use a Lua table: its Lua state was closed");
    if (!hub_->onMainThread()) throw core::Error("Lua tables can only be used on the main thread");
    return *rt;
}

template <class PushKey> core::Value LuaTable::getWith(PushKey pushKey) const {
    Runtime& rt = runtime();
    lua_State* L = rt.L;
    StackGuard guard(L, "LuaTable::get");
    lua_rawgeti(L, LUA_REGISTRYINDEX, rt.tableGet);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    pushKey(L);
    protectedCall(L, rt, 2, 1);
    core::Value out = readValue(L, rt, -1);
    lua_pop(L, 1);
    return out;
}

template <class PushKey> void LuaTable::setWith(PushKey pushKey, const core::Value& value) {
    Runtime& rt = runtime();
    lua_State* L = rt.L;
    StackGuard guard(L, "LuaTable::set");
    lua_rawgeti(L, LUA_REGISTRYINDEX, rt.tableSet);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    pushKey(L);
    // The value goes last: the setter takes table, key and value, in that order.
    pushValue(L, rt, value);
    protectedCall(L, rt, 3, 0);
}

core::Value LuaTable::get(std::string_view key) const {
    return getWith([key](lua_State* L) { lua_pushlstring(L, key.data(), key.size()); });
}

core::Value LuaTable::get(std::int64_t index) const {
    return getWith([index](lua_State* L) { lua_pushnumber(L, static_cast<lua_Number>(index)); });
}

void LuaTable::set(std::string_view key, const core::Value& value) {
    setWith([key](lua_State* L) { lua_pushlstring(L, key.data(), key.size()); }, value);
}

void LuaTable::set(std::int64_t index, const core::Value& value) {
    setWith([index](lua_State* L) { lua_pushnumber(L, static_cast<lua_Number>(index)); }, value);
}

std::size_t LuaTable::length() const {
    Runtime& rt = runtime();
    lua_rawgeti(rt.L, LUA_REGISTRYINDEX, ref_);
    // The raw length: lua_objlen runs no __len metamethod, so no protected call is needed.
    const std::size_t n = lua_objlen(rt.L, -1);
    lua_pop(rt.L, 1);
    return n;
}

bool LuaTable::pushTo(lua_State* L, const Runtime& rt) const {
    // ref_ is only a number in one state's registry; in another state it would name an unrelated
    // value.
    if (hub_ != rt.hub) return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    return true;
}

} // namespace hearth::bridge
