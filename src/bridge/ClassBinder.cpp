#include "bridge/ClassBinder.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "bridge/LuaArgs.h"
#include "bridge/LuaInjection.h"
#include "bridge/LuaValues.h"
#include "bridge/MemberCalls.h"
#include "bridge/ObjectProxy.h"
#include "bridge/ProtectedCall.h"
#include "bridge/Runtime.h"
#include "bridge/StackGuard.h"
#include "core/Error.h"

namespace hearth::bridge {

namespace {

// The __index/__newindex functions of proxies and class tables. They are Lua, not C, so that a cached member
// is one table hit the JIT can trace; only a miss (first use of a name, or an unknown one) reaches C. The miss
// handlers are tail-called so their errors point at the script line that used the member.
constexpr const char kFactories[] = R"lua(
local function instanceIndex(methods, getters, miss)
  return function(self, key)
    local f = methods[key]
    if f ~= nil then return f end
    f = getters[key]
    if f ~= nil then return f(self) end
    return miss(self, key)
  end
end
local function instanceNewIndex(setters, miss)
  return function(self, key, value)
    local f = setters[key]
    if f ~= nil then return f(self, value) end
    return miss(self, key, value)
  end
end
local function staticIndex(getters, miss)
  return function(t, key)
    local f = getters[key]
    if f ~= nil then return f() end
    return miss(t, key)
  end
end
local function staticNewIndex(setters, miss)
  return function(t, key, value)
    local f = setters[key]
    if f ~= nil then return f(value) end
    return miss(t, key, value)
  end
end
return { instanceIndex, instanceNewIndex, staticIndex, staticNewIndex }
)lua";

enum Factory { InstanceIndex = 1, InstanceNewIndex = 2, StaticIndex = 3, StaticNewIndex = 4 };

template <class T> T* upvalue(lua_State* L, int i) { return static_cast<T*>(lua_touserdata(L, lua_upvalueindex(i))); }

std::string keyText(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TSTRING) return lua_tostring(L, index);
    if (lua_type(L, index) == LUA_TNUMBER) return lua_tostring(L, index); // a converted copy on the stack is fine
    return std::string("<") + luaL_typename(L, index) + ">";
}

[[noreturn]] void throwNoMember(const core::ClassInfo& info, const std::string& key) {
    throw core::Error("'" + info.fullName() + "' has no member '" + key + "'");
}

// Stores the value on top under the key at `keyIndex` in the table at `tableIndex` (both absolute or pseudo).
void cacheTop(lua_State* L, int tableIndex, int keyIndex) {
    lua_pushvalue(L, keyIndex);
    lua_pushvalue(L, -2);
    lua_rawset(L, tableIndex);
}

std::string_view stringKey(lua_State* L, int index, const core::ClassInfo& info) {
    if (lua_type(L, index) != LUA_TSTRING) throwNoMember(info, keyText(L, index));
    std::size_t len = 0;
    const char* s = lua_tolstring(L, index, &len);
    return {s, len};
}

// Members added by hand to a class's instances (ManualBinding) reach derived classes as registry members do;
// a member that a class nearer to the object's own declares in the registry wins over a hand-added one of a
// base. Pushes the nearest hand-added member of kind `which` (ClassData::manualMethods and so on) and
// returns true, or pushes nothing and returns false.
enum class Manual { Methods, Getters, Setters };

const core::ClassInfo* registryOwner(const core::ClassInfo& info, std::string_view key, bool writing) {
    if (!writing)
        if (const core::MethodGroup* g = info.findMethod(key); g != nullptr && !g->overloads.empty())
            return g->overloads.front()->owner;
    if (const core::Property* p = info.findProperty(key)) return p->owner;
    return nullptr;
}

bool pushManual(lua_State* L, Runtime& rt, const core::ClassInfo& info, Manual which, int keyIndex,
                const core::ClassInfo* owner) {
    for (const core::ClassInfo* c = &info; c != nullptr && c != owner; c = c->base()) {
        const ClassData& d = rt.classData(c);
        const int ref = which == Manual::Methods ? d.manualMethods
                        : which == Manual::Getters ? d.manualGetters
                                                   : d.manualSetters;
        if (ref == LUA_NOREF) continue;
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushvalue(L, keyIndex);
        lua_rawget(L, -2);
        lua_remove(L, -2);
        if (!lua_isnil(L, -1)) return true;
        lua_pop(L, 1);
    }
    return false;
}

// The hand-added part of an instance __index miss: the member is cached like a registry one. Returns the
// number of results, or -1 when no hand-added member answers. Runs outside guarded(): a getter's own error
// passes through unchanged.
int manualIndexMiss(lua_State* L, Runtime& rt, const core::ClassInfo& info) {
    if (lua_type(L, 2) != LUA_TSTRING) return -1;
    std::size_t len = 0;
    const char* s = lua_tolstring(L, 2, &len);
    const core::ClassInfo* owner = registryOwner(info, std::string_view(s, len), false);
    if (pushManual(L, rt, info, Manual::Methods, 2, owner)) {
        cacheTop(L, lua_upvalueindex(2), 2);
        return 1;
    }
    if (pushManual(L, rt, info, Manual::Getters, 2, owner)) {
        cacheTop(L, lua_upvalueindex(3), 2);
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return 1;
    }
    return -1;
}

int manualNewIndexMiss(lua_State* L, Runtime& rt, const core::ClassInfo& info) {
    if (lua_type(L, 2) != LUA_TSTRING) return -1;
    std::size_t len = 0;
    const char* s = lua_tolstring(L, 2, &len);
    const core::ClassInfo* owner = registryOwner(info, std::string_view(s, len), true);
    if (!pushManual(L, rt, info, Manual::Setters, 2, owner)) return -1;
    cacheTop(L, lua_upvalueindex(2), 2);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 3);
    lua_call(L, 2, 0);
    return 0;
}

// A class with an indexer (get_Item, set_Item: maps, tables of rows) is indexed like a map by any key that
// names no member: obj[1], obj.column, obj["column"]. Not cached: each such key is a lookup of its own.
const core::MethodGroup* indexer(const core::ClassInfo& info, const char* name) {
    const core::MethodGroup* g = info.findMethod(name);
    return g != nullptr && !g->overloads.empty() ? g : nullptr;
}

core::Object* indexedSelf(lua_State* L, const core::MethodGroup& g) {
    return checkSelf(L, 1, g.overloads.front()->owner, g.name.c_str());
}

// Instance __index miss: upvalues ClassData*, methods cache, getters cache, Runtime*.
int instanceMiss(lua_State* L) {
    auto* d = upvalue<ClassData>(L, 1);
    auto* rt = upvalue<Runtime>(L, 4);
    if (const int n = manualIndexMiss(L, *rt, *d->info); n >= 0) return n;
    return guarded(L, [&] {
        const core::ClassInfo& info = *d->info;
        const core::MethodGroup* items = indexer(info, "get_Item");
        if (items != nullptr && lua_type(L, 2) != LUA_TSTRING) {
            lua_settop(L, 2);
            return callMember(L, *rt, *items, indexedSelf(L, *items), 2);
        }
        const std::string_view key = stringKey(L, 2, info);
        if (const core::MethodGroup* g = info.findMethod(key)) {
            pushMethodClosure(L, *rt, *g);
            cacheTop(L, lua_upvalueindex(2), 2);
            return 1;
        }
        if (const core::Property* p = info.findProperty(key)) {
            pushGetter(L, *rt, *p);
            cacheTop(L, lua_upvalueindex(3), 2);
            lua_pop(L, 1);
            pushPropertyValue(L, *rt, *p, checkSelf(L, 1, p->owner, p->name.c_str()));
            return 1;
        }
        if (const core::MethodGroup* g = info.findStatic(key)) {
            pushClassTable(L, *rt, info);
            pushStaticClosure(L, *rt, *g, -1);
            lua_remove(L, -2);
            cacheTop(L, lua_upvalueindex(2), 2);
            return 1;
        }
        if (items != nullptr) {
            lua_settop(L, 2);
            return callMember(L, *rt, *items, indexedSelf(L, *items), 2);
        }
        throwNoMember(info, std::string(key));
    });
}

// Instance __newindex miss: upvalues ClassData*, setters cache, Runtime*.
int instanceNewMiss(lua_State* L) {
    auto* d = upvalue<ClassData>(L, 1);
    auto* rt = upvalue<Runtime>(L, 3);
    if (const int n = manualNewIndexMiss(L, *rt, *d->info); n >= 0) return n;
    return guarded(L, [&] {
        const core::ClassInfo& info = *d->info;
        const core::MethodGroup* items = indexer(info, "set_Item");
        if (items != nullptr && lua_type(L, 2) != LUA_TSTRING) {
            lua_settop(L, 3);
            callMember(L, *rt, *items, indexedSelf(L, *items), 2);
            return 0;
        }
        const std::string_view key = stringKey(L, 2, info);
        if (const core::Property* p = info.findProperty(key)) {
            pushSetter(L, *rt, *p);
            cacheTop(L, lua_upvalueindex(2), 2);
            lua_pop(L, 1);
            p->write(checkSelf(L, 1, p->owner, p->name.c_str()), readValue(L, *rt, 3));
            return 0;
        }
        if (info.findMethod(key) != nullptr)
            throw core::Error("cannot assign to method '" + info.fullName() + "." + std::string(key) + "'");
        if (items != nullptr) {
            lua_settop(L, 3);
            callMember(L, *rt, *items, indexedSelf(L, *items), 2);
            return 0;
        }
        throwNoMember(info, std::string(key));
    });
}

// Class table __index miss: upvalues ClassData*, static getters cache, Runtime*. Argument 1 is the class table.
int staticMiss(lua_State* L) {
    auto* d = upvalue<ClassData>(L, 1);
    auto* rt = upvalue<Runtime>(L, 3);
    return guarded(L, [&] {
        const core::ClassInfo& info = *d->info;
        const std::string_view key = stringKey(L, 2, info);
        const core::MethodGroup* g = info.findStatic(key);
        if (g == nullptr && key == "New") g = info.constructors();
        if (g != nullptr) {
            pushStaticClosure(L, *rt, *g, 1);
            cacheTop(L, 1, 2); // static methods live in the class table itself: later lookups are raw hits
            return 1;
        }
        if (const core::Property* p = info.findStaticProperty(key)) {
            pushStaticGetter(L, *rt, *p);
            cacheTop(L, lua_upvalueindex(2), 2);
            lua_pop(L, 1);
            pushPropertyValue(L, *rt, *p, nullptr);
            return 1;
        }
        throwNoMember(info, std::string(key));
    });
}

// Class table __newindex miss: upvalues ClassData*, static setters cache, Runtime*. A name that is no static
// property is stored in the class table, so scripts may extend host classes with Lua functions.
int staticNewMiss(lua_State* L) {
    auto* d = upvalue<ClassData>(L, 1);
    auto* rt = upvalue<Runtime>(L, 3);
    return guarded(L, [&] {
        const core::ClassInfo& info = *d->info;
        if (lua_type(L, 2) == LUA_TSTRING) {
            std::size_t len = 0;
            const char* s = lua_tolstring(L, 2, &len);
            if (const core::Property* p = info.findStaticProperty(std::string_view(s, len))) {
                pushStaticSetter(L, *rt, *p);
                cacheTop(L, lua_upvalueindex(2), 2);
                lua_pop(L, 1);
                p->write(nullptr, readValue(L, *rt, 3));
                return 0;
            }
        }
        lua_settop(L, 3);
        lua_rawset(L, 1);
        return 0;
    });
}

// Enum tables: reading goes to the values table; writing any name fails.
int enumNewIndex(lua_State* L) {
    auto* d = upvalue<ClassData>(L, 1);
    return guarded(L, [&]() -> int {
        throw core::Error("'" + d->info->fullName() + "." + keyText(L, 2) + "' is read-only");
    });
}

int classToString(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

// meta[field] = factory(caches..., miss): the Lua __index/__newindex that serves what the caches hold and
// calls `miss` (a C closure with upvalues ClassData*, caches..., Runtime*) for the rest.
void setLookup(lua_State* L, Runtime& rt, ClassData& d, int meta, const char* field, Factory which,
               lua_CFunction miss, std::initializer_list<int> caches) {
    const int n = static_cast<int>(caches.size());
    lua_rawgeti(L, LUA_REGISTRYINDEX, rt.indexFactories);
    lua_rawgeti(L, -1, which);
    lua_remove(L, -2);
    for (int cache : caches) lua_pushvalue(L, cache);
    lua_pushlightuserdata(L, &d);
    for (int cache : caches) lua_pushvalue(L, cache);
    lua_pushlightuserdata(L, &rt);
    lua_pushcclosure(L, miss, n + 2);
    lua_call(L, n + 1, 1);
    lua_setfield(L, meta, field);
}

void createInstanceMeta(lua_State* L, Runtime& rt, ClassData& d) {
    StackGuard guard(L, "createInstanceMeta");
    lua_createtable(L, 0, 6);
    const int meta = lua_gettop(L);
    lua_newtable(L); // methods
    lua_newtable(L); // getters
    lua_newtable(L); // setters
    const int methods = meta + 1, getters = meta + 2, setters = meta + 3;

    setLookup(L, rt, d, meta, "__index", InstanceIndex, instanceMiss, {methods, getters});
    setLookup(L, rt, d, meta, "__newindex", InstanceNewIndex, instanceNewMiss, {setters});

    lua_pushcfunction(L, proxyGc);
    lua_setfield(L, meta, "__gc");
    lua_pushcfunction(L, proxyToString);
    lua_setfield(L, meta, "__tostring");
    lua_pushstring(L, d.info->fullName().c_str());
    lua_setfield(L, meta, "__name");

    lua_settop(L, meta);
    d.meta = luaL_ref(L, LUA_REGISTRYINDEX);
}

void fillEnumValues(lua_State* L, Runtime& rt, const core::ClassInfo& info, int values) {
    // Bases first, so a derived enum's own constants win.
    if (info.base() != nullptr) fillEnumValues(L, rt, *info.base(), values);
    for (const auto& [name, p] : info.staticProperties()) {
        lua_pushlstring(L, name.data(), name.size());
        pushPropertyValue(L, rt, p, nullptr);
        lua_rawset(L, values);
    }
}

void createClassTable(lua_State* L, Runtime& rt, ClassData& d) {
    StackGuard guard(L, "createClassTable");
    const core::ClassInfo& info = *d.info;
    lua_newtable(L);
    const int table = lua_gettop(L);
    // The class table names its class, so a host type handed back by scripts ("ClassType" answers) can be
    // told apart from any other table.
    lua_pushliteral(L, "__fullname");
    lua_pushstring(L, info.fullName().c_str());
    lua_rawset(L, table);
    lua_createtable(L, 0, 4);
    const int meta = table + 1;

    if (info.isEnum()) {
        lua_newtable(L);
        fillEnumValues(L, rt, info, lua_gettop(L));
        lua_setfield(L, meta, "__index");
        lua_pushlightuserdata(L, &d);
        lua_pushcclosure(L, enumNewIndex, 1);
        lua_setfield(L, meta, "__newindex");
    } else {
        lua_newtable(L); // static getters
        lua_newtable(L); // static setters
        const int getters = meta + 1, setters = meta + 2;
        setLookup(L, rt, d, meta, "__index", StaticIndex, staticMiss, {getters});
        setLookup(L, rt, d, meta, "__newindex", StaticNewIndex, staticNewMiss, {setters});

        if (const core::MethodGroup* ctors = info.constructors()) {
            pushConstructorCall(L, rt, *ctors);
            lua_setfield(L, meta, "__call");
        }
        lua_settop(L, meta);
    }
    lua_pushstring(L, info.fullName().c_str());
    lua_pushcclosure(L, classToString, 1);
    lua_setfield(L, meta, "__tostring");
    lua_setmetatable(L, table);
    d.table = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Pushes the module table for a dotted module path, creating the missing levels.
void pushModuleTable(lua_State* L, Runtime& rt, const std::string& module);

// Module table __index: upvalues the module path, Runtime*. Reaches classes (and nested modules) not exposed
// yet; anything else is nil, as for any table.
int moduleIndex(lua_State* L) {
    auto* rt = upvalue<Runtime>(L, 2);
    if (lua_type(L, 2) != LUA_TSTRING) return 0;
    return guarded(L, [&] {
        const std::string path = std::string(lua_tostring(L, lua_upvalueindex(1))) + "." + lua_tostring(L, 2);
        if (const core::ClassInfo* info = rt->registry->find(path); info != nullptr && info->fullName() == path) {
            exposeClass(L, *rt, *info);
            pushClassTable(L, *rt, *info);
            return 1;
        }
        for (const core::ClassInfo* c : rt->registry->classes()) {
            const std::string& m = c->module();
            if (m == path || (m.size() > path.size() && m.compare(0, path.size(), path) == 0 && m[path.size()] == '.')) {
                pushModuleTable(L, *rt, path);
                return 1;
            }
        }
        return 0;
    });
}

void pushModuleTable(lua_State* L, Runtime& rt, const std::string& module) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    std::size_t start = 0;
    while (start <= module.size()) {
        std::size_t dot = module.find('.', start);
        if (dot == std::string::npos) dot = module.size();
        const std::string part = module.substr(start, dot - start);
        lua_pushlstring(L, part.data(), part.size());
        lua_rawget(L, -2);
        if (lua_type(L, -1) != LUA_TTABLE) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_createtable(L, 0, 1);
            lua_pushstring(L, module.substr(0, dot).c_str());
            lua_pushlightuserdata(L, &rt);
            lua_pushcclosure(L, moduleIndex, 2);
            lua_setfield(L, -2, "__index");
            lua_setmetatable(L, -2);
            lua_pushlstring(L, part.data(), part.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        }
        lua_remove(L, -2);
        start = dot + 1;
    }
}

// ClassType(name): the class table of a registered class (full or plain name), exposing it on first use.
int classType(lua_State* L) {
    auto* rt = upvalue<Runtime>(L, 1);
    return guarded(L, [&] {
        const std::string_view name = checkString(L, 1, "ClassType");
        const core::ClassInfo* info = rt->registry->find(name);
        if (info == nullptr) {
            lua_pushnil(L);
            return 1;
        }
        exposeClass(L, *rt, *info);
        pushClassTable(L, *rt, *info);
        return 1;
    });
}

} // namespace

void pushInstanceMeta(lua_State* L, Runtime& rt, const core::ClassInfo& info) {
    ClassData& d = rt.classData(&info);
    if (d.meta == LUA_NOREF) createInstanceMeta(L, rt, d);
    lua_rawgeti(L, LUA_REGISTRYINDEX, d.meta);
}

void pushClassTable(lua_State* L, Runtime& rt, const core::ClassInfo& info) {
    ClassData& d = rt.classData(&info);
    if (d.table == LUA_NOREF) createClassTable(L, rt, d);
    lua_rawgeti(L, LUA_REGISTRYINDEX, d.table);
}

void exposeClass(lua_State* L, Runtime& rt, const core::ClassInfo& info) {
    StackGuard guard(L, "exposeClass");
    if (info.module().empty())
        lua_pushvalue(L, LUA_GLOBALSINDEX);
    else
        pushModuleTable(L, rt, info.module());
    lua_pushstring(L, info.name().c_str());
    pushClassTable(L, rt, info);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void exposeClass(lua_State* L, const core::ClassInfo& info) {
    Runtime* rt = Runtime::from(L);
    if (rt == nullptr) throw core::Error("this Lua state has no bridge runtime");
    exposeClass(L, *rt, info);
}

void exposeAll(lua_State* L, const core::TypeRegistry& registry) {
    Runtime* rt = Runtime::from(L);
    if (rt == nullptr) throw core::Error("this Lua state has no bridge runtime");
    rt->registry = &registry;
    for (const core::ClassInfo* info : registry.classes()) exposeClass(L, *rt, *info);
}

void openClassSupport(lua_State* L, Runtime& rt) {
    StackGuard guard(L, "openClassSupport");
    if (rt.registry == nullptr) rt.registry = &core::TypeRegistry::instance();
    if (luaL_loadbuffer(L, kFactories, sizeof kFactories - 1, "=bridge.classes") != 0) {
        std::string message = errorText(L, -1);
        lua_pop(L, 1);
        throw core::Error(message);
    }
    lua_call(L, 0, 1);
    rt.indexFactories = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_pushlightuserdata(L, &rt);
    lua_pushcclosure(L, classType, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, "ClassType");
    openInjection(L, rt);
}

} // namespace hearth::bridge
