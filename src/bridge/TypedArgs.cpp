/*
 * Turns a typed call's unusable result into a core::Error, with the stack cleared first.
 */
#include "bridge/TypedArgs.h"

#include "core/Error.h"

namespace hearth::bridge::typed {

void wrongResult(lua_State* L, const char* expected) {
    // The type name is read before the cut removes the value.
    std::string message = std::string("Lua function result: expected ") + expected + ", got a " + luaL_typename(L, -1) +
                          " value";
    lua_settop(L, -3);
    throw core::Error(message);
}

} // namespace hearth::bridge::typed
