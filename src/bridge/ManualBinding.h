#pragma once
// What the host's run-time binding needs from the Lua side, so that it works without touching the Lua API:
//  - class tables built member by member from plain entry points: a global table (with its metamethods and
//    its variables' accessors) or the hand-added members of a registered class's instances, which proxies of
//    that class and of every class derived from it find (a member the derived class declares itself wins);
//  - the current call's arguments, read by position (negative positions count from the last argument), and
//    its results;
//  - the argument error that ends a failed call.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <lua.hpp>

#include "core/TypeRegistry.h"
#include "core/Value.h"

namespace hearth::bridge {

class ManualBinding {
public:
    // A class under construction: registry references of its function, getter and setter tables.
    struct ClassRef {
        int functions = LUA_NOREF;
        int meta = LUA_NOREF; // global tables: their metatable (metamethods go there)
        int getters = LUA_NOREF;
        int setters = LUA_NOREF;
        bool owned = false; // the references are this handle's own (released by close)
    };

    // A global table named `name` (created, or the one already there).
    static ClassRef openGlobal(lua_State* L, const std::string& name);
    // The hand-added members of `info`'s instances.
    static ClassRef openInstances(lua_State* L, const core::ClassInfo& info);
    // Functions named "__..." of a global table are its metamethods.
    static void addFunction(lua_State* L, const ClassRef& c, const std::string& name, lua_CFunction f);
    // Either accessor may be null (read-only, write-only).
    static void addVariable(lua_State* L, const ClassRef& c, const std::string& name, lua_CFunction get,
                            lua_CFunction set);
    static void close(lua_State* L, ClassRef& c);

    enum class Kind { None, Nil, Bool, Number, String, Table, Function, Object, Other };

    static int argCount(lua_State* L) { return lua_gettop(L); }
    // An absolute position for a position counted from the end (-1: the last argument).
    static int absolute(lua_State* L, int pos) { return pos < 0 ? lua_gettop(L) + 1 + pos : pos; }
    static Kind kind(lua_State* L, int pos);
    // The argument by the bridge's general rule (numbers, strings, booleans, objects, tables, functions).
    static core::Value value(lua_State* L, int pos);
    static bool toBool(lua_State* L, int pos) { return lua_toboolean(L, absolute(L, pos)) != 0; }
    static double toNumber(lua_State* L, int pos) { return lua_tonumber(L, absolute(L, pos)); }
    static std::string toString(lua_State* L, int pos);
    // The host object at `pos` (none for anything else and for destroyed objects), and its class.
    static core::Object* object(lua_State* L, int pos);
    static const core::ClassInfo* objectClass(lua_State* L, int pos);
    static bool isDestroyedObject(lua_State* L, int pos);
    // Whether `pos` holds a table whose element 1 is a string or a number, and that element as text.
    static bool markerTable(lua_State* L, int pos, std::string& marker);
    // Element `i` of the table at `pos`, by the general rule / as text; the table's length.
    static core::Value element(lua_State* L, int pos, int i);
    // Pushes elements 1 and 2 / element i of the table at `pos`; pops n values.
    static void pushElements(lua_State* L, int pos);
    static void pushElement(lua_State* L, int pos, int i);
    static void pop(lua_State* L, int n) { lua_pop(L, n); }
    static std::vector<std::string> stringElements(lua_State* L, int pos);
    static int length(lua_State* L, int pos);

    static void push(lua_State* L, const core::Value& v);
    // Pushes the global `name`; when it is not nil, also stores it raw into the table at `tablePos` under the
    // key at `keyPos`. One result.
    static int pushGlobalCached(lua_State* L, int tablePos, int keyPos, const std::string& name);

    // Keeps the message of a failed member (call it in the catch block), then ends the call outside it with
    // the Lua library's bad-argument error for argument 1 carrying that message.
    static void keepError(const char* message);
    [[noreturn]] static int raiseArgError(lua_State* L);
    // A plain Lua error with this message.
    [[noreturn]] static int raise(lua_State* L, const std::string& message);
};

} // namespace hearth::bridge
