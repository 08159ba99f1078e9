#pragma once
// Registered classes as scripts see them.
//
// Each class gets, per state, a class table (a global named after the class, or a field of its module table:
// Engine.SceneObject) holding the static members and the constructor (Class.New(...) or Class(...)), and a
// proxy metatable for its instances. Both resolve a member name through the registry once, on first use, and
// cache a C function bound to the MethodGroup or Property (MemberCalls.h), so later lookups are plain table
// hits done by a small Lua __index function; static methods are cached in the class table itself. Members of base
// classes reach through derived ones (the registry's lookups walk the bases). Unknown members raise
// "'Class' has no member 'name'"; writing a read-only property or a constant raises "'Class.name' is
// read-only". Enum classes become read-only tables of their numbers.
//
// Classes not exposed at boot (those bound on first use, ClassBuilder::onFirstUse) are reached on demand:
// indexing a module table (Engine.Rigidbody) or calling the
// global ClassType(name) with a full or plain class name exposes the class and returns its table (nil when no
// such class is registered).
#include <lua.hpp>

#include "core/TypeRegistry.h"

namespace hearth::bridge {

class Runtime;

// The binding pass: makes the class table a global (or module field) of the state.
void exposeClass(lua_State* L, const core::ClassInfo& info);
void exposeAll(lua_State* L, const core::TypeRegistry& registry);

void exposeClass(lua_State* L, Runtime& rt, const core::ClassInfo& info);
// Pushes the proxy metatable / the class table, creating them on first use.
void pushInstanceMeta(lua_State* L, Runtime& rt, const core::ClassInfo& info);
void pushClassTable(lua_State* L, Runtime& rt, const core::ClassInfo& info);

// Installs the Lua __index/__newindex factories, the global ClassType and code injection (LuaInjection.h),
// once per state.
void openClassSupport(lua_State* L, Runtime& rt);

} // namespace hearth::bridge
