/*
 * Opens the native Lua modules and publishes them as globals, in package.loaded or in
 * package.preload. The openers run in protected mode through callOpener(), which turns a Lua error
 * into a core::Error and otherwise leaves the module on the stack for the caller to publish and
 * pop. The package library must be open first, and the os library before openQuickExit().
 */
#include "bridge/modules/NativeModules.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bridge/ProtectedCall.h"
#include "bridge/StackGuard.h"
#include "bridge/modules/PbModule.h"
#include "bridge/modules/StructModule.h"
#include "core/Error.h"

extern "C" {
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
int luaopen_lpeg(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}

namespace hearth::bridge {

namespace {

// Calls an opener in protected mode and leaves its module table on the stack.
void callOpener(lua_State* L, lua_CFunction opener, const char* name) {
    lua_pushcfunction(L, opener);
    lua_pushstring(L, name);
    if (lua_pcall(L, 1, 1, 0) != 0) {
        // Copied before the pop, after which Lua may free the message.
        std::string message = errorText(L, -1);
        lua_pop(L, 1);
        throw core::Error(std::string("opening the native module '") + name + "' failed: " + message);
    }
}

void setLoaded(lua_State* L, const char* name) {
    lua_getfield(L, LUA_GLOBALSINDEX, "package");
    lua_getfield(L, -1, "loaded");
    // With package and loaded pushed, the module that was on top is now at -3. The pop below
    // leaves it on top again for the caller.
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, name);
    lua_pop(L, 2);
}

// Opens a module whose table becomes the global `global`; `loaded` also registers it for require.
void openGlobal(lua_State* L, lua_CFunction opener, const char* name, const char* global, bool loaded) {
    StackGuard guard(L, name);
    callOpener(L, opener, name);
    // An opener that returns no table publishes nothing here, and that is not treated as an error.
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_GLOBALSINDEX, global);
        if (loaded) setLoaded(L, name);
    }
    lua_pop(L, 1);
}

int quickExit(lua_State* L) {
    int status = EXIT_SUCCESS;
    // Numeric strings count as numbers here, so "3" exits with 3; a missing or other argument
    // keeps the success status.
    if (lua_isboolean(L, 1))
        status = lua_toboolean(L, 1) ? EXIT_SUCCESS : EXIT_FAILURE;
    else if (lua_isnumber(L, 1))
        status = static_cast<int>(lua_tointeger(L, 1));
    // _Exit need not write out buffered output, so all C output streams are flushed first.
    std::fflush(nullptr);
    std::_Exit(status);
}

int openerPb(lua_State* L) { return luaopen_pb(L); }
int openerStruct(lua_State* L) { return luaopen_struct(L); }

} // namespace

void openPb(lua_State* L) { openGlobal(L, openerPb, "pb", "pb", true); }
void openStruct(lua_State* L) { openGlobal(L, openerStruct, "struct", "struct", true); }
void openLpeg(lua_State* L) { openGlobal(L, luaopen_lpeg, "lpeg", "lpeg", true); }
// The socket core only makes its table; `require "socket.core"` is served by the preload of
// openSocketPreloads, as LuaSocket's own Lua layer expects.
void openSocketCore(lua_State* L) { openGlobal(L, luaopen_socket_core, "socket.core", "socket", false); }

// The two variants are separate modules with separate openers, so each is opened and registered
// under its own name.
void openCJson(lua_State* L) {
    StackGuard guard(L, "openCJson");
    callOpener(L, luaopen_cjson, "cjson");
    setLoaded(L, "cjson");
    lua_pop(L, 1);
    callOpener(L, luaopen_cjson_safe, "cjson.safe");
    setLoaded(L, "cjson.safe");
    lua_pop(L, 1);
}

void openSocketPreloads(lua_State* L) {
    StackGuard guard(L, "openSocketPreloads");
    lua_getfield(L, LUA_GLOBALSINDEX, "package");
    lua_getfield(L, -1, "preload");
    // Stores the opener without calling it; the first require of this name runs it.
    lua_pushcfunction(L, luaopen_socket_core);
    lua_setfield(L, -2, "socket.core");
    lua_pushcfunction(L, luaopen_mime_core);
    lua_setfield(L, -2, "mime.core");
    lua_pop(L, 2);
}

void openAll(lua_State* L) {
    openPb(L);
    openStruct(L);
    openLpeg(L);
    openSocketCore(L);
    openCJson(L);
    openSocketPreloads(L);
}

void openQuickExit(lua_State* L) {
    StackGuard guard(L, "openQuickExit");
    lua_getfield(L, LUA_GLOBALSINDEX, "os");
    lua_pushcfunction(L, &quickExit);
    lua_setfield(L, -2, "exit");
    lua_pop(L, 1);
}

} // namespace hearth::bridge
