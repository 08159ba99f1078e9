// The beat tables and the three beat entry points with their stack contract.
#include <lua.hpp>

#include "BridgeTestSupport.h"
#include "bridge/Beats.h"
#include "core/Error.h"

using namespace hearth;
using core::Value;

namespace {

// Gives each test a Lua state with a log that handlers append to through note. The log is never
// emptied between beats, so a second frame's expectation repeats the first one's entries.
class Beats : public bt::BridgeFixture {
protected:
    Beats() {
        run(R"(
            log = {}
            function note(s) log[#log + 1] = s end
            function joined() return table.concat(log, ",") end
        )");
    }
    // Runs one frame beat and checks the success half of the contract.
    void frame() {
        // A successful beat returns 0 and leaves exactly one value on the stack, which the caller
        // must pop. A failed assertion here leaves only this helper, not the test that called it.
        lua_State* L = lua.handle();
        const int top = lua_gettop(L);
        ASSERT_EQ(bridge::beatUpdate(L, 0.016, 0.017), 0) << lua_tostring(L, -1);
        ASSERT_EQ(lua_gettop(L), top + 1);
        lua_pop(L, 1);
    }
    std::string log() { return eval("joined()").asText(); }
};

TEST_F(Beats, HandlersRunInTheOrderAddedWithTheirSelf) {
    // The first handler logs its argument count: a0 shows that a handler added without a self gets
    // no argument at all, not even a nil.
    run(R"(
        local obj = { name = 'obj' }
        UpdateBeat:Add(function(...) note('a' .. select('#', ...)) end)
        UpdateBeat:Add(function(self) note(self.name) end, obj)
        UpdateBeat:Add(function() note('c') end)
    )");
    frame();
    EXPECT_EQ(log(), "a0,obj,c");
    EXPECT_DOUBLE_EQ(eval("UpdateBeat.deltaTime").asNumber(), 0.016);
    EXPECT_DOUBLE_EQ(eval("UpdateBeat.unscaledDeltaTime").asNumber(), 0.017);
}

TEST_F(Beats, AddedDuringABeatRunsFromTheNextOne) {
    // The handler adds late again in every beat. If equal pairs were not merged, late would pile
    // up and run more often with each frame.
    run(R"(
        local function late() note('late') end
        UpdateBeat:Add(function() note('first'); UpdateBeat:Add(late) end)
    )");
    frame();
    EXPECT_EQ(log(), "first");
    frame();
    EXPECT_EQ(log(), "first,first,late"); // adding the same pair again changed nothing
}

TEST_F(Beats, RemovedDuringABeatDoesNotRunAfterItsRemoval) {
    // The remover is added before its victim, so the removal comes while the victim is still
    // waiting for its turn in the same beat. An entry is the pair of function and self: removing
    // withSelf alone leaves the one added with obj. In the second frame the victim is already
    // gone, and removing it again does no harm.
    run(R"(
        function victim() note('victim') end
        local obj = {}
        function withSelf(self) note('self') end
        UpdateBeat:Add(function() note('remover'); UpdateBeat:Remove(victim) end)
        UpdateBeat:Add(victim)
        UpdateBeat:Add(withSelf, obj)
        UpdateBeat:Remove(withSelf)          -- a different pair: stays
        UpdateBeat:Add(withSelf)
        UpdateBeat:Remove(withSelf)          -- this one goes
    )");
    frame();
    EXPECT_EQ(log(), "remover,self");
    frame();
    EXPECT_EQ(log(), "remover,self,remover,self");
}

TEST_F(Beats, AFailingHandlerIsReportedAndTheNextBeatRuns) {
    run(R"(
        UpdateBeat:Add(function() note('before') end)
        UpdateBeat:Add(function() error('handler broke') end)
        UpdateBeat:Add(function() note('after') end)
    )");
    lua_State* L = lua.handle();
    const int top = lua_gettop(L);
    // The error is kept until the remaining handlers have run, which is why the log below also
    // holds "after".
    ASSERT_NE(bridge::beatUpdate(L, 0.02, 0.02), 0);
    ASSERT_EQ(lua_gettop(L), top + 2); // handler and message
    const std::string message = lua_tostring(L, -1);
    EXPECT_NE(message.find("handler broke"), std::string::npos) << message;
    EXPECT_NE(message.find("stack traceback:"), std::string::npos) << message;
    EXPECT_EQ(lua_type(L, -2), LUA_TFUNCTION);
    // On failure the caller has two values to pop, one more than after a success.
    lua_pop(L, 2);
    EXPECT_EQ(log(), "before,after");
    ASSERT_NE(bridge::beatUpdate(L, 0.02, 0.02), 0); // still failing, still running the others
    lua_pop(L, 2);
    EXPECT_EQ(log(), "before,after,before,after");
}

TEST_F(Beats, TheDispatchersHalfRestoresTheStackAndThrowsTheTracedMessage) {
    // The handler reads the global fail each time it runs, so one handler gives first a failing
    // beat and then a good one. It raises before it notes, so "ran" is logged once.
    run("UpdateBeat:Add(function() if fail then error('handler broke') end note('ran') end)");
    lua_State* L = lua.handle();
    const int top = lua_gettop(L);
    run("fail = true");
    ASSERT_NE(bridge::beatUpdate(L, 0.02, 0.02), 0);
    try {
        // This takes both values of the failed beat off the stack before it throws, so a caller
        // that catches the error can go on using the same state.
        bridge::throwBeatError(L);
        FAIL() << "a failed beat did not throw";
    } catch (const core::Error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("handler broke"), std::string::npos) << message;
        EXPECT_NE(message.find("stack traceback:"), std::string::npos) << message;
    }
    EXPECT_EQ(lua_gettop(L), top);
    run("fail = false");
    ASSERT_EQ(bridge::beatUpdate(L, 0.02, 0.02), 0);
    // The counterpart after a success: it removes the single value the beat left.
    bridge::endBeat(L);
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(log(), "ran");
}

TEST_F(Beats, LateAndFixedBeatsRunTheirOwnTables) {
    run(R"(
        UpdateBeat:Add(function() note('update') end)
        LateUpdateBeat:Add(function() note('late') end)
        FixedUpdateBeat:Add(function() note('fixed ' .. FixedUpdateBeat.fixedDeltaTime) end)
    )");
    lua_State* L = lua.handle();
    // The fixed handler reads fixedDeltaTime while it runs, so the field has to be set before the
    // handlers are called. The update handler must stay silent, as its beat is never run.
    ASSERT_EQ(bridge::beatFixedUpdate(L, 0.02), 0);
    lua_pop(L, 1);
    ASSERT_EQ(bridge::beatLateUpdate(L), 0);
    ASSERT_EQ(lua_gettop(L), 1);
    lua_pop(L, 1);
    EXPECT_EQ(log(), "fixed 0.02,late");
}

TEST(BeatEntries, BeforeTheStartScriptTheContractStillHolds) {
    // A bare state, without the fixture, has no beat tables yet. The entry point must still fail
    // by its contract, leaving two values with the message on top, so callers need no special
    // case.
    bridge::LuaState lua;
    lua_State* L = lua.handle();
    EXPECT_NE(bridge::beatLateUpdate(L), 0);
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("start-up script has not run"), std::string::npos);
    lua_pop(L, 2);
}

} // namespace
