/*
 * Attaches host-written C functions to Lua class tables and moves values between a running Lua
 * call and the host. openGlobal or openInstances returns a handle of registry references,
 * addFunction and addVariable fill the tables behind it, and close drops the handle while the
 * tables stay reachable. Inside a call, values are converted with the Runtime that runtimeOf
 * finds. A failure takes two steps through the per-thread `kept`: keepError stores the text, then
 * raiseArgError raises it.
 */
#include "bridge/ManualBinding.h"

#include "bridge/LuaValues.h"
#include "bridge/ObjectProxy.h"
#include "bridge/ProtectedCall.h"
#include "bridge/Runtime.h"
#include "bridge/StackGuard.h"
#include "core/Error.h"

namespace hearth::bridge {

namespace {

// The accessors of a global class table: a variable's getter is called with the table, its setter with the
// table and the value; a name that is no variable reads as nil and is stored raw.
constexpr const char kAccessors[] = R"lua(
local getters, setters = ...
return function(t, key)
  local g = getters[key]
  if g ~= nil then return g(t) end
  return nil
end, function(t, key, value)
  local s = setters[key]
  if s ~= nil then return s(t, value) end
  rawset(t, key, value)
end
)lua";

// The runtime of the state of the last call; the state rarely changes, so this spares a registry lookup.
Runtime& runtimeOf(lua_State* L) {
    thread_local lua_State* lastState = nullptr;
    thread_local Runtime* last = nullptr;
    // After a failed lookup `last` is null while `lastState` still names the earlier state, so the
    // null test makes that state be looked up again.
    if (L != lastState || last == nullptr) {
        last = Runtime::from(L);
        if (last == nullptr) throw core::Error("this Lua state has no bridge runtime");
        lastState = L;
    }
    return *last;
}

int newRef(lua_State* L) {
    lua_newtable(L);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

// The raw store bypasses the `__newindex` of a global class table, which would otherwise call a
// setter of the same name.
void setIn(lua_State* L, int ref, const std::string& name, lua_CFunction f) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushcfunction(L, f);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

thread_local std::string kept;

} // namespace

ManualBinding::ClassRef ManualBinding::openGlobal(lua_State* L, const std::string& name) {
    StackGuard guard(L, "ManualBinding::openGlobal");
    ClassRef c;
    c.owned = true;
    lua_getfield(L, LUA_GLOBALSINDEX, name.c_str());
    if (lua_type(L, -1) != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_GLOBALSINDEX, name.c_str());
    }
    lua_pushvalue(L, -1);
    c.functions = luaL_ref(L, LUA_REGISTRYINDEX);
    // lua_getmetatable pushes nothing when there is none, so both paths end with the metatable on
    // top of the class table; an existing one keeps its other fields.
    if (lua_getmetatable(L, -1) == 0) {
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setmetatable(L, -3);
    }
    lua_pushvalue(L, -1);
    c.meta = luaL_ref(L, LUA_REGISTRYINDEX);
    c.getters = newRef(L);
    c.setters = newRef(L);
    if (luaL_loadbuffer(L, kAccessors, sizeof kAccessors - 1, "=bridge.manual") != 0) {
        std::string message = errorText(L, -1);
        lua_pop(L, 3);
        throw core::Error(message);
    }
    // The chunk receives the two tables as `...` and returns the index function, then the newindex
    // function. The latter is on top, so it is stored first, and the metatable moves from -3 to
    // -2. Both tables live on as upvalues after close releases their references.
    lua_rawgeti(L, LUA_REGISTRYINDEX, c.getters);
    lua_rawgeti(L, LUA_REGISTRYINDEX, c.setters);
    lua_call(L, 2, 2);
    lua_setfield(L, -3, "__newindex");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 2);
    return c;
}

ManualBinding::ClassRef ManualBinding::openInstances(lua_State* L, const core::ClassInfo& info) {
    ClassData& d = runtimeOf(L).classData(&info);
    // The three tables are made together, so one test covers them, and a later call for the same
    // class adds to the same tables. `meta` stays LUA_NOREF, so "__" names become plain members
    // here.
    if (d.manualMethods == LUA_NOREF) {
        d.manualMethods = newRef(L);
        d.manualGetters = newRef(L);
        d.manualSetters = newRef(L);
    }
    ClassRef c;
    c.functions = d.manualMethods;
    c.getters = d.manualGetters;
    c.setters = d.manualSetters;
    return c;
}

void ManualBinding::addFunction(lua_State* L, const ClassRef& c, const std::string& name, lua_CFunction f) {
    // With a metatable, "__add" goes there, while "__" alone, only two characters long, stays an
    // ordinary function.
    const bool meta = c.meta != LUA_NOREF && name.size() > 2 && name.compare(0, 2, "__") == 0;
    setIn(L, meta ? c.meta : c.functions, name, f);
}

void ManualBinding::addVariable(lua_State* L, const ClassRef& c, const std::string& name, lua_CFunction get,
                                lua_CFunction set) {
    if (get != nullptr) setIn(L, c.getters, name, get);
    if (set != nullptr) setIn(L, c.setters, name, set);
}

void ManualBinding::close(lua_State* L, ClassRef& c) {
    // References from openInstances belong to the class data and must survive. After the reset, a
    // second close releases nothing.
    if (c.owned)
        for (int* ref : {&c.functions, &c.meta, &c.getters, &c.setters}) luaL_unref(L, LUA_REGISTRYINDEX, *ref);
    c = ClassRef{};
}

// A destroyed host object still counts as Object, since only the presence of a proxy is tested.
ManualBinding::Kind ManualBinding::kind(lua_State* L, int pos) {
    pos = absolute(L, pos);
    switch (lua_type(L, pos)) {
    case LUA_TNONE: return Kind::None;
    case LUA_TNIL: return Kind::Nil;
    case LUA_TBOOLEAN: return Kind::Bool;
    case LUA_TNUMBER: return Kind::Number;
    case LUA_TSTRING: return Kind::String;
    case LUA_TTABLE: return Kind::Table;
    case LUA_TFUNCTION: return Kind::Function;
    case LUA_TUSERDATA: return toProxy(L, pos) != nullptr ? Kind::Object : Kind::Other;
    default: return Kind::Other;
    }
}

core::Value ManualBinding::value(lua_State* L, int pos) { return readValue(L, runtimeOf(L), absolute(L, pos)); }

std::string ManualBinding::toString(lua_State* L, int pos) {
    std::size_t len = 0;
    // A number is turned into a string in its own stack slot, so kind reports String there
    // afterwards. Types other than string and number give an empty text.
    const char* s = lua_tolstring(L, absolute(L, pos), &len);
    return s != nullptr ? std::string(s, len) : std::string();
}

core::Object* ManualBinding::object(lua_State* L, int pos) {
    Proxy* p = toProxy(L, absolute(L, pos));
    return p != nullptr ? p->get() : nullptr;
}

const core::ClassInfo* ManualBinding::objectClass(lua_State* L, int pos) {
    Proxy* p = toProxy(L, absolute(L, pos));
    return p != nullptr ? p->cls : nullptr;
}

bool ManualBinding::isDestroyedObject(lua_State* L, int pos) {
    Proxy* p = toProxy(L, absolute(L, pos));
    return p != nullptr && p->get() == nullptr;
}

bool ManualBinding::markerTable(lua_State* L, int pos, std::string& marker) {
    // Must come before the push: with three arguments -1 becomes 3, but after the push it would
    // mean the element.
    pos = absolute(L, pos);
    if (lua_type(L, pos) != LUA_TTABLE) return false;
    lua_rawgeti(L, pos, 1);
    const int t = lua_type(L, -1);
    const bool is = t == LUA_TSTRING || t == LUA_TNUMBER;
    if (is) {
        std::size_t len = 0;
        // Converts the pushed copy only: {12} gives the marker "12" and the table keeps its
        // number.
        const char* s = lua_tolstring(L, -1, &len);
        marker.assign(s, len);
    }
    lua_pop(L, 1);
    return is;
}

core::Value ManualBinding::element(lua_State* L, int pos, int i) {
    pos = absolute(L, pos);
    lua_rawgeti(L, pos, i);
    core::Value v = readValue(L, runtimeOf(L), lua_gettop(L));
    lua_pop(L, 1);
    return v;
}

void ManualBinding::pushElements(lua_State* L, int pos) {
    pos = absolute(L, pos);
    if (!lua_checkstack(L, 3)) throw core::Error("stack overflow");
    lua_rawgeti(L, pos, 1);
    lua_rawgeti(L, pos, 2);
}

void ManualBinding::pushElement(lua_State* L, int pos, int i) {
    pos = absolute(L, pos);
    if (!lua_checkstack(L, 2)) throw core::Error("stack overflow");
    lua_rawgeti(L, pos, i);
}

std::vector<std::string> ManualBinding::stringElements(lua_State* L, int pos) {
    pos = absolute(L, pos);
    std::vector<std::string> out;
    const int n = static_cast<int>(lua_objlen(L, pos));
    for (int i = 1; i <= n; ++i) {
        lua_rawgeti(L, pos, i);
        std::size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        // Entries that are neither string nor number become empty texts, which keeps positions
        // aligned: {"a", true, 3} gives "a", "" and "3".
        out.emplace_back(s != nullptr ? std::string(s, len) : std::string());
        lua_pop(L, 1);
    }
    return out;
}

int ManualBinding::length(lua_State* L, int pos) { return static_cast<int>(lua_objlen(L, absolute(L, pos))); }

void ManualBinding::push(lua_State* L, const core::Value& v) {
    if (!lua_checkstack(L, 2)) throw core::Error("stack overflow");
    Runtime& rt = runtimeOf(L);
    // Results spread into one Lua value per entry, none when empty; a caller needing the count
    // must compare the stack top before and after.
    if (v.kind() == core::ValueKind::Results) {
        for (const core::Value& r : v.asResults()) {
            if (!lua_checkstack(L, 2)) throw core::Error("stack overflow");
            pushValue(L, rt, r);
        }
        return;
    }
    pushValue(L, rt, v);
}

int ManualBinding::pushGlobalCached(lua_State* L, int tablePos, int keyPos, const std::string& name) {
    tablePos = absolute(L, tablePos);
    keyPos = absolute(L, keyPos);
    lua_getfield(L, LUA_GLOBALSINDEX, name.c_str());
    // A nil is not cached, so a global defined later is still found. The raw store consumes the
    // key and the copy, leaving the global as the one result.
    if (!lua_isnil(L, -1)) {
        lua_pushvalue(L, keyPos);
        lua_pushvalue(L, -2);
        lua_rawset(L, tablePos);
    }
    return 1;
}

void ManualBinding::keepError(const char* message) { kept = message; }

int ManualBinding::raiseArgError(lua_State* L) {
    lua_pushlstring(L, kept.data(), kept.size());
    // Cleared first because luaL_argerror does not return; the copy on the Lua stack keeps the
    // message pointer valid meanwhile.
    kept.clear();
    luaL_argerror(L, 1, lua_tostring(L, -1));
    __builtin_unreachable();
}

int ManualBinding::raise(lua_State* L, const std::string& message) {
    pushErrorMessage(L, message);
    lua_error(L);
    __builtin_unreachable();
}

} // namespace hearth::bridge
