#pragma once
// The three beat entry points the host's frame-beat dispatcher calls each frame, late frame and physics step.
// They call the entry functions that the bridge's start-up script registered, which run the handlers of the
// script tables UpdateBeat, LateUpdateBeat and FixedUpdateBeat in the order they were added.
//
// Stack contract (what the dispatcher relies on):
//   - each pushes the traceback handler, then calls the script entry under it;
//   - success: returns 0 and leaves exactly one entry on the Lua stack (the handler); the caller pops 1;
//   - failure: returns non-zero and leaves two entries, the handler and above it the error message (with its
//     traceback); the caller reads the message at the top and pops 2.
// A handler that fails does not stop the other handlers of that beat (the first error is reported after they
// all ran), nor the next frame's beats. Before the start-up script ran there are no entries: the call fails
// with a message saying so, keeping the same contract.
#include <lua.hpp>

namespace hearth::bridge {

class Runtime;

int beatUpdate(lua_State* L, double deltaTime, double unscaledDeltaTime);
int beatLateUpdate(lua_State* L);
int beatFixedUpdate(lua_State* L, double fixedDeltaTime);
// The same for a caller that holds the state's runtime (the dispatcher, every frame): no registry lookup of it.
int beatUpdate(Runtime& rt, double deltaTime, double unscaledDeltaTime);
int beatLateUpdate(Runtime& rt);
int beatFixedUpdate(Runtime& rt, double fixedDeltaTime);

// The dispatcher's half of the contract, so that host code makes no stack calls of its own: endBeat pops what
// a successful beat left (the handler); throwBeatError pops what a failed one left (the message and the
// handler) and throws core::Error carrying the message with its traceback.
void endBeat(lua_State* L);
[[noreturn]] void throwBeatError(lua_State* L, int status = LUA_ERRRUN);

} // namespace hearth::bridge
