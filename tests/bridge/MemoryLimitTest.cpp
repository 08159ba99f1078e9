#include <gtest/gtest.h>

#include <string>

#include "bridge/LuaState.h"
#include "core/Error.h"

using hearth::bridge::LuaState;

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Grows a table of strings until something stops it.
const char* kHoard = R"(
    local hoard, i = {}, 0
    while true do
        i = i + 1
        hoard[i] = string.rep("x", 1000) .. i
    end
)";

} // namespace

TEST(MemoryLimit, ARunawayScriptGetsNotEnoughMemoryAndTheStateStaysUsable) {
    LuaState lua;
    ASSERT_TRUE(lua.setMemoryLimit(32 * kMiB));
    EXPECT_EQ(lua.memoryLimit(), 32 * kMiB);

    // Inside the script: an ordinary error that pcall catches.
    const hearth::core::Values caught =
        lua.doString(std::string("local ok, err = pcall(function() ") + kHoard + " end) collectgarbage() return ok, err");
    ASSERT_EQ(caught.size(), 2u);
    EXPECT_FALSE(caught[0].asBool());
    EXPECT_EQ(caught[1].asText(), "not enough memory");

    // Uncaught: the host call fails with a text naming the limit, and the state gets its memory back.
    try {
        lua.doString(kHoard, "=hoard");
        ADD_FAILURE() << "the hoard ran to its end";
    } catch (const hearth::core::Error& e) {
        EXPECT_EQ(std::string(e.what()), "not enough memory (the Lua state's memory limit is 32 MB)");
    }
    EXPECT_LT(lua.memoryUsed(), 8 * kMiB);
    const hearth::core::Values after = lua.doString("local t = {} for i = 1, 1000 do t[i] = ('y'):rep(1000) .. i end return #t");
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].asNumber(), 1000);
}

TEST(MemoryLimit, TheBudgetCountsWhatTheStateHoldsAndZeroIsNoLimit) {
    LuaState lua;
    ASSERT_TRUE(lua.setMemoryLimit(0));
    const std::size_t base = lua.memoryUsed();
    EXPECT_GT(base, 0u);
    lua.doString("big = string.rep('z', 48 * 1024 * 1024)");
    const std::size_t holding = lua.memoryUsed();
    EXPECT_GE(holding, base + 48 * kMiB);
    lua.doString("big = nil");
    lua.collectGarbage();
    // The string is gone (LuaJIT's scratch buffer that built it shrinks over later cycles).
    EXPECT_LE(lua.memoryUsed() + 48 * kMiB, holding);

    // A limit below what is held refuses growth until it is raised again.
    lua.doString("keep = string.rep('k', 4 * 1024 * 1024)");
    ASSERT_TRUE(lua.setMemoryLimit(2 * kMiB));
    EXPECT_THROW(lua.doString("more = string.rep('m', 1024 * 1024)"), hearth::core::Error);
    ASSERT_TRUE(lua.setMemoryLimit(0));
    EXPECT_NO_THROW(lua.doString("more = string.rep('m', 1024 * 1024)"));
}
