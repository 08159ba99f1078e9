#pragma once
// What every bridge state has before any script runs: the traceback handler, the proxy cache, the value-type
// table, 64-bit integer support over ffi, the globals IsNull, MessageFunc and ClassType, the reader-backed
// loaders, and the module "bridge.native" through which the bridge's own start-up scripts hand their value
// type metatables and beat entry points to C++:
//
//   local native = require "bridge.native"
//   native.setValueType("Vector3", Vector3)        -- tables with this metatable read as Vector3 values
//   native.setBeatEntries(update, lateUpdate, fixedUpdate)
#include <lua.hpp>

namespace hearth::bridge {

class Runtime;

void openBridgeLibrary(lua_State* L, Runtime& rt);

} // namespace hearth::bridge
