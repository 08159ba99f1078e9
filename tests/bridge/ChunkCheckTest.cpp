/*
 * Checks that compiling a chunk for errors reports the chunk name and line, runs none of its code
 * and leaves the Lua stack at its former height.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include "bridge/ChunkCheck.h"
#include "bridge/LuaState.h"

using hearth::bridge::compileError;
using hearth::bridge::LuaState;

TEST(ChunkCheck, NamesTheFileAndLineOfASyntaxErrorAndNeverRunsTheChunk) {
    LuaState lua;
    lua_State* L = lua.handle();
    const int top = lua_gettop(L);
    EXPECT_EQ(compileError(L, "ran = true\nfunction f() return 1 end", "lua/Good.lua"), std::nullopt);
    EXPECT_EQ(lua.doString("return ran").at(0).isNil(), true); // compiled only

    const auto error = compileError(L, "local a = 1\nfunction f()\n  return = 2\nend", "lua/Bad.lua");
    ASSERT_TRUE(error.has_value());
    // Finding the text at position 0 makes this a prefix check; the stray '=' stands on the third
    // line.
    EXPECT_EQ(error->rfind("lua/Bad.lua:3:", 0), 0u) << *error;
    EXPECT_EQ(compileError(L, "x = (", "lua/Cut.lua").value_or("").rfind("lua/Cut.lua:1:", 0), 0u);
    EXPECT_EQ(lua_gettop(L), top);
}
