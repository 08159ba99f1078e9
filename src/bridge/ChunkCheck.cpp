/*
 * Runs script text through the Lua compiler and returns the error text, if any, dropping the
 * compiled chunk uncalled.
 */
#include "bridge/ChunkCheck.h"

#include <lua.hpp>

#include "bridge/StackGuard.h"

namespace hearth::bridge {

std::optional<std::string> compileError(lua_State* L, std::string_view bytes, const std::string& chunkName) {
    StackGuard guard(L, "compileError");
    const std::string name = "@" + chunkName;
    // One slot is enough, because loading leaves either the chunk or a message.
    if (!lua_checkstack(L, 1)) return std::string("not enough Lua stack to compile ") + chunkName;
    if (luaL_loadbuffer(L, bytes.data(), bytes.size(), name.c_str()) == 0) {
        lua_pop(L, 1);
        return std::nullopt;
    }
    std::size_t length = 0;
    const char* message = lua_tolstring(L, -1, &length);
    std::string error = message ? std::string(message, length) : chunkName + ": cannot be compiled";
    lua_pop(L, 1);
    return error;
}

} // namespace hearth::bridge
