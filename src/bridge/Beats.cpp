/*
 * Calls a stored Lua function for one beat and keeps the stack in the shape the dispatcher
 * expects. The public functions look up the runtime or take it as given, pushEntry() lays down
 * handler and entry, and call() runs them with the arguments pushed on top. After a zero status
 * the caller uses endBeat(), otherwise throwBeatError(); skipping that leaves entries behind on
 * the stack.
 */
#include "bridge/Beats.h"

#include <string>

#include "bridge/ProtectedCall.h"
#include "bridge/Runtime.h"
#include "core/Error.h"

namespace hearth::bridge {

namespace {

// The values index the runtime's beatEntries, so they must match the order in which those are
// stored.
enum Beat { Update = 0, LateUpdate = 1, FixedUpdate = 2 };

// Pushes the handler and the entry; false (handler and an error message pushed) when there is no entry.
bool pushEntry(lua_State* L, const Runtime* rt, Beat beat) {
    if (rt == nullptr) {
        // A handler is pushed even here, so that this failure leaves two entries like the others.
        lua_pushcfunction(L, tracebackHandler);
        lua_pushstring(L, "beat called on a Lua state without the bridge");
        return false;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, rt->traceback);
    if (rt->beatEntries[beat] == LUA_NOREF) {
        lua_pushstring(L, "beat entry points are not set: the bridge start-up script has not run");
        return false;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, rt->beatEntries[beat]);
    return true;
}

// With two arguments the handler is at -4, below entry, argument, argument; with none it is at -2.
int call(lua_State* L, int nargs) {
    // The handler sits below the entry and its arguments.
    return tryUnderHandler(L, -(nargs + 2), nargs, 0);
}

int update(lua_State* L, const Runtime* rt, double deltaTime, double unscaledDeltaTime) {
    if (!pushEntry(L, rt, Update)) return LUA_ERRRUN;
    lua_pushnumber(L, deltaTime);
    lua_pushnumber(L, unscaledDeltaTime);
    return call(L, 2);
}

int lateUpdate(lua_State* L, const Runtime* rt) {
    if (!pushEntry(L, rt, LateUpdate)) return LUA_ERRRUN;
    return call(L, 0);
}

int fixedUpdate(lua_State* L, const Runtime* rt, double fixedDeltaTime) {
    if (!pushEntry(L, rt, FixedUpdate)) return LUA_ERRRUN;
    lua_pushnumber(L, fixedDeltaTime);
    return call(L, 1);
}

} // namespace

int beatUpdate(lua_State* L, double deltaTime, double unscaledDeltaTime) {
    return update(L, Runtime::from(L), deltaTime, unscaledDeltaTime);
}
int beatLateUpdate(lua_State* L) { return lateUpdate(L, Runtime::from(L)); }
int beatFixedUpdate(lua_State* L, double fixedDeltaTime) { return fixedUpdate(L, Runtime::from(L), fixedDeltaTime); }

int beatUpdate(Runtime& rt, double deltaTime, double unscaledDeltaTime) {
    return update(rt.L, &rt, deltaTime, unscaledDeltaTime);
}
int beatLateUpdate(Runtime& rt) { return lateUpdate(rt.L, &rt); }
int beatFixedUpdate(Runtime& rt, double fixedDeltaTime) { return fixedUpdate(rt.L, &rt, fixedDeltaTime); }

void endBeat(lua_State* L) { lua_pop(L, 1); }

// Gives takeFailure() the stack height below the handler and the message: with the top at 7 that
// is 5.
void throwBeatError(lua_State* L, int status) { throw core::Error(takeFailure(L, status, lua_gettop(L) - 2)); }

} // namespace hearth::bridge
