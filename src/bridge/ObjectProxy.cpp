/*
 * Presents host objects to Lua as userdata proxies and reuses an object's proxy while it still
 * refers to that object. pushObject looks in the registry table `rt.proxies` by address, and
 * otherwise builds a Proxy in Lua's memory, gives it a metatable and records it.
 * createPlainObjectMeta must have run before an object without a registered instance class is
 * pushed.
 */
#include "bridge/ObjectProxy.h"

#include <new>

#include "bridge/ClassBinder.h"
#include "bridge/Runtime.h"
#include "bridge/StackGuard.h"

namespace hearth::bridge {

core::ObjectRef Proxy::ref() const {
    if (strong) return core::ObjectRef(strong);
    // A destroyed but not yet freed object locks fine and gives a reference that reads as missing.
    return core::ObjectRef(weak.lock());
}

void pushObject(lua_State* L, Runtime& rt, const core::ObjectRef& ref) {
    if (ref.get() == nullptr) {
        lua_pushnil(L);
        return;
    }
    pushObject(L, rt, ref.lock());
}

void pushObject(lua_State* L, Runtime& rt, std::shared_ptr<core::Object> object) {
    if (!object || !object->isAlive()) {
        lua_pushnil(L);
        return;
    }
    StackGuard guard(L, "pushObject", 1);
    core::Object* raw = object.get();
    lua_rawgeti(L, LUA_REGISTRYINDEX, rt.proxies);
    lua_pushlightuserdata(L, raw);
    lua_rawget(L, -2);
    // The address alone proves nothing, since a new object can occupy the memory of a freed one; a
    // stale entry is overwritten below.
    if (Proxy* found = toProxy(L, -1); found != nullptr && found->refersTo(object)) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);

    const core::ClassInfo* cls = raw->hostClass();
    auto* proxy = new (lua_newuserdata(L, sizeof(Proxy))) Proxy;
    proxy->raw = raw;
    proxy->cls = cls;
    // Engine-owned objects are held weakly, so a script cannot prolong their life; others are
    // shared until the proxy is collected. The move empties `object`, so later lines use `raw`.
    if (object->isEngineOwned())
        proxy->weak = object;
    else
        proxy->strong = std::move(object);
    if (cls != nullptr && cls->hasInstances())
        pushInstanceMeta(L, rt, *cls);
    else
        lua_rawgeti(L, LUA_REGISTRYINDEX, rt.plainMeta);
    // Attached only after the Proxy is constructed, so `__gc` cannot meet raw memory.
    lua_setmetatable(L, -2);

    lua_pushlightuserdata(L, raw);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    lua_remove(L, -2);
}

int proxyGc(lua_State* L) {
    // Lua frees the memory but runs no C++ destructor, so the reference is released here.
    if (Proxy* p = toProxy(L, 1)) {
        p->~Proxy();
        // A resurrected userdata must not pass for a live proxy again.
        *static_cast<std::uint64_t*>(lua_touserdata(L, 1)) = 0;
    }
    return 0;
}

int proxyToString(lua_State* L) {
    Proxy* p = toProxy(L, 1);
    if (p == nullptr) {
        lua_pushstring(L, "object");
        return 1;
    }
    const char* name = p->cls != nullptr ? p->cls->fullName().c_str() : "object";
    if (p->get() == nullptr)
        lua_pushfstring(L, "%s: destroyed", name);
    else
        lua_pushfstring(L, "%s: %p", name, static_cast<void*>(p->raw));
    return 1;
}

namespace {
// Objects whose class was never registered have no members; say so instead of a bare "attempt to index".
int plainIndex(lua_State* L) {
    luaL_where(L, 1);
    // The key is argument 2 for both reads and writes. A number prints as itself, other non-string
    // keys as their type name, such as 'boolean'.
    lua_pushfstring(L, "'object' has no member '%s'", lua_isstring(L, 2) ? lua_tostring(L, 2) : luaL_typename(L, 2));
    lua_concat(L, 2);
    return lua_error(L);
}
} // namespace

void createPlainObjectMeta(lua_State* L, Runtime& rt) {
    lua_createtable(L, 0, 4);
    lua_pushcfunction(L, proxyGc);
    lua_setfield(L, -2, "__gc");
    lua_pushcfunction(L, proxyToString);
    lua_setfield(L, -2, "__tostring");
    lua_pushcfunction(L, plainIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, plainIndex);
    lua_setfield(L, -2, "__newindex");
    rt.plainMeta = luaL_ref(L, LUA_REGISTRYINDEX);
}

int isNull(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    // A destroyed object's proxy is still a non-nil userdata, so it needs its own test; values
    // that are no proxy give false.
    Proxy* p = toProxy(L, 1);
    lua_pushboolean(L, p != nullptr && p->get() == nullptr);
    return 1;
}

} // namespace hearth::bridge
