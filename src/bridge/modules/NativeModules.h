#pragma once
// The native Lua modules the host opens at boot, one function per step, called in this order by openAll():
//   openPb, openStruct, openLpeg, openSocketCore  each calls its opener once, which creates its global table
//                                                 (pb, struct, lpeg, socket); pb, struct and lpeg are also
//                                                 in package.loaded
//   openCJson            package.loaded.cjson = cjson, package.loaded["cjson.safe"] = the safe variant
//   openSocketPreloads   package.preload["socket.core"] and ["mime.core"], so require loads them on demand
// Each leaves the Lua stack as it found it. Scripts get every one of these from require without the file
// reader being asked.
#include <lua.hpp>

namespace hearth::bridge {

void openPb(lua_State* L);
void openStruct(lua_State* L);
void openLpeg(lua_State* L);
void openSocketCore(lua_State* L);
void openCJson(lua_State* L);
void openSocketPreloads(lua_State* L);
void openAll(lua_State* L);

// Replaces os.exit for the host's process: the status as Lua gives it (true 0, false 1, a number itself, none
// 0); what was written is flushed and the process ends at once, without running static destructors.
void openQuickExit(lua_State* L);

} // namespace hearth::bridge
