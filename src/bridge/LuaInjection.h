#pragma once
// Code injection for scripts: LuaInjection.Inject(className, methodName, func [, InjectType.X]) puts a script
// function in the place of a bound method, or runs it before or after the method (with the same arguments;
// After keeps the method's results). Restore(className, methodName) puts the bound method back. It changes
// what scripts reach through that class's name and proxies: host code calling the method directly, the
// class's subclasses and a method a script kept in a variable are not affected. InjectType is a table of the
// kinds: Replace 1, Before 2, After 3.
#include <lua.hpp>

namespace hearth::bridge {

class Runtime;

// Installs the globals LuaInjection and InjectType (once per state).
void openInjection(lua_State* L, Runtime& rt);

} // namespace hearth::bridge
