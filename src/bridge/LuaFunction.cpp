#include "bridge/LuaFunction.h"

#include <cstdio>

#include "bridge/LuaValues.h"
#include "bridge/ProtectedCall.h"
#include "bridge/RefHub.h"
#include "bridge/Runtime.h"
#include "bridge/StackGuard.h"
#include "core/Error.h"

namespace hearth::bridge {

core::CallableRef LuaFunction::fromStack(lua_State* L, Runtime& rt, int index) {
    lua_pushvalue(L, index);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    rt.hub->retain();
    return std::make_shared<LuaFunction>(rt.hub, ref);
}

LuaFunction::~LuaFunction() { hub_->release(ref_); }

void LuaFunction::refuse(const Runtime* rt) const {
    if (rt == nullptr) throw core::Error("cannot call a Lua function: its Lua state was closed");
    if (!hub_->onMainThread()) throw core::Error("Lua functions can only be called on the main thread");
    throw core::Error("stack overflow");
}

core::Values LuaFunction::call(const core::Value* args, std::size_t count) {
    Runtime& rt = enter(count);
    lua_State* L = rt.L;
    StackGuard guard(L, "LuaFunction::call");
    const int base = lua_gettop(L);
    const int handler = HandlerSlot::handlerFor(L, rt);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    for (std::size_t i = 0; i < count; ++i) pushValue(L, rt, args[i]);
    const int n = callUnderHandler(L, handler, static_cast<int>(count), LUA_MULTRET, base);
    core::Values out;
    readValues(L, rt, lua_gettop(L) - n + 1, n, out);
    lua_settop(L, base);
    return out;
}

void LuaFunction::invoke(const core::Value* args, std::size_t count) {
    Runtime& rt = enter(count);
    lua_State* L = rt.L;
    StackGuard guard(L, "LuaFunction::invoke");
    lua_rawgeti(L, LUA_REGISTRYINDEX, rt.traceback);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    for (std::size_t i = 0; i < count; ++i) pushValue(L, rt, args[i]);
    callAboveHandler(L, static_cast<int>(count), 0);
    lua_settop(L, -2);
}

std::string LuaFunction::describe() const {
    char text[48];
    std::snprintf(text, sizeof text, "function: ref %d", ref_);
    return text;
}

bool LuaFunction::pushTo(lua_State* L, const Runtime& rt) const {
    if (hub_ != rt.hub) return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    return true;
}

} // namespace hearth::bridge
