// The floor the shell's boot is measured against: a program that creates a LuaJIT state, opens the
// distribution's native modules the shell opens (lpeg, socket, mime, cjson) and runs one script. The shell's
// own "pb" and "struct" need the bridge's runtime and are left out, so the floor is a little lower than what
// the shell's boot must do.
#include <lua.hpp>

#include <cstdio>

extern "C" {
int luaopen_lpeg(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
int luaopen_cjson(lua_State* L);
int luaopen_cjson_safe(lua_State* L);
}

namespace {
void open(lua_State* L, lua_CFunction opener) {
    lua_pushcfunction(L, opener);
    lua_call(L, 0, 0);
}
void loaded(lua_State* L, const char* name, lua_CFunction opener) {
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaded");
    lua_pushcfunction(L, opener);
    lua_call(L, 0, 1);
    lua_setfield(L, -2, name);
    lua_pop(L, 2);
}
} // namespace

int main() {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    open(L, luaopen_lpeg);
    open(L, luaopen_socket_core);
    loaded(L, "cjson", luaopen_cjson);
    loaded(L, "cjson.safe", luaopen_cjson_safe);
    loaded(L, "mime.core", luaopen_mime_core);
    if (luaL_dostring(L, "local cjson = require 'cjson' ran = cjson.encode({1})") != 0) {
        std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        return 1;
    }
    lua_close(L);
    return 0;
}
