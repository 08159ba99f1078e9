#include "bridge/LuaInjection.h"

#include <cstring>
#include <string>

#include "bridge/ClassBinder.h"
#include "bridge/LuaArgs.h"
#include "bridge/MemberCalls.h"
#include "bridge/ProtectedCall.h"
#include "bridge/Runtime.h"
#include "bridge/StackGuard.h"
#include "core/Error.h"

namespace hearth::bridge {

namespace {

enum InjectType { Replace = 1, Before = 2, After = 3 };

// wrap(kind, original, func): the function that takes the method's place.
constexpr const char kWrap[] = R"lua(
local select, unpack = select, unpack
local function pack(...) return { n = select("#", ...), ... } end
return function(kind, original, func)
  if kind == 1 then return func end
  if kind == 2 then
    return function(...) func(...) return original(...) end
  end
  return function(...)
    local results = pack(original(...))
    func(...)
    return unpack(results, 1, results.n)
  end
end
)lua";

Runtime* runtimeOf(lua_State* L) { return static_cast<Runtime*>(lua_touserdata(L, lua_upvalueindex(1))); }

struct Target {
    const core::ClassInfo* info;
    const core::MethodGroup* group;
    bool isStatic;
};

Target findTarget(lua_State* L, Runtime& rt, const char* fn) {
    const std::string cls(checkString(L, 1, fn));
    const std::string name(checkString(L, 2, fn));
    const core::ClassInfo* info = rt.registry->find(cls);
    if (!info) throw core::Error(std::string(fn) + ": no class '" + cls + "'");
    if (const core::MethodGroup* g = info->findMethod(name)) return {info, g, false};
    if (const core::MethodGroup* g = info->findStatic(name)) return {info, g, true};
    throw core::Error(std::string(fn) + ": '" + info->fullName() + "' has no method '" + name + "'");
}

// Pushes the table where the class's proxies cache their methods: the first upvalue of the metatable's
// __index (see ClassBinder.cpp), or the class table itself for static methods.
void pushMethodCache(lua_State* L, Runtime& rt, const Target& t) {
    if (t.isStatic) {
        exposeClass(L, rt, *t.info);
        pushClassTable(L, rt, *t.info);
        return;
    }
    pushInstanceMeta(L, rt, *t.info);
    lua_getfield(L, -1, "__index");
    const char* upname = lua_getupvalue(L, -1, 1);
    if (!upname || std::strcmp(upname, "methods") != 0 || !lua_istable(L, -1))
        throw core::Error("LuaInjection: the method cache of '" + t.info->fullName() + "' was not found");
    lua_replace(L, -3);
    lua_pop(L, 1);
}

int inject(lua_State* L) {
    Runtime* rt = runtimeOf(L);
    return guarded(L, [&] {
        const Target t = findTarget(L, *rt, "LuaInjection.Inject");
        if (!lua_isfunction(L, 3)) throw core::Error("LuaInjection.Inject: argument #3 is not a function");
        if (!lua_isnoneornil(L, 4) && lua_type(L, 4) != LUA_TNUMBER)
            throw core::Error("LuaInjection.Inject: argument #4 is not an InjectType");
        const lua_Integer kind = lua_isnoneornil(L, 4) ? Replace : lua_tointeger(L, 4);
        if (kind < Replace || kind > After) throw core::Error("LuaInjection.Inject: " + std::to_string(kind) + " is no InjectType");
        pushMethodCache(L, *rt, t);
        const int cache = lua_gettop(L);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, lua_upvalueindex(2)); // wrap
        lua_pushinteger(L, kind);
        if (t.isStatic) pushStaticClosure(L, *rt, *t.group, cache);
        else pushMethodClosure(L, *rt, *t.group);
        lua_pushvalue(L, 3);
        lua_call(L, 3, 1);
        lua_rawset(L, cache);
        return 0;
    });
}

int restore(lua_State* L) {
    Runtime* rt = runtimeOf(L);
    return guarded(L, [&] {
        const Target t = findTarget(L, *rt, "LuaInjection.Restore");
        pushMethodCache(L, *rt, t);
        lua_pushvalue(L, 2);
        lua_pushnil(L);
        lua_rawset(L, -3); // the next lookup binds the method again
        return 0;
    });
}

} // namespace

void openInjection(lua_State* L, Runtime& rt) {
    StackGuard guard(L, "openInjection");
    lua_newtable(L);
    if (luaL_loadbuffer(L, kWrap, sizeof kWrap - 1, "=bridge.injection") != 0) {
        std::string message = errorText(L, -1);
        lua_pop(L, 2);
        throw core::Error(message);
    }
    lua_call(L, 0, 1);
    const int wrap = lua_gettop(L);
    lua_pushlightuserdata(L, &rt);
    lua_pushvalue(L, wrap);
    lua_pushcclosure(L, inject, 2);
    lua_setfield(L, -3, "Inject");
    lua_pushlightuserdata(L, &rt);
    lua_pushvalue(L, wrap);
    lua_pushcclosure(L, restore, 2);
    lua_setfield(L, -3, "Restore");
    lua_pop(L, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, "LuaInjection");

    lua_createtable(L, 0, 3);
    lua_pushinteger(L, Replace);
    lua_setfield(L, -2, "Replace");
    lua_pushinteger(L, Before);
    lua_setfield(L, -2, "Before");
    lua_pushinteger(L, After);
    lua_setfield(L, -2, "After");
    lua_setfield(L, LUA_GLOBALSINDEX, "InjectType");
}

} // namespace hearth::bridge
