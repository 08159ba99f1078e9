// Calls from the host into scripts: by name, through handles, and the errors on the way back.
#include <functional>
#include <thread>
#include <vector>

#include <lua.hpp>

#include "BridgeClassesTestSupport.h"
#include "BridgeTestSupport.h"
#include "bridge/LuaFunction.h"
#include "bridge/ProtectedCall.h"
#include "bridge/TypedCalls.h"
#include "core/Error.h"

using namespace hearth;
using core::Value;

namespace {

// Each test gets a new fixture and so its own Lua state, with these globals defined afresh and the
// calls counter back at 0; counts in one test don't depend on another. The base constructor has
// already started the state and exposed the host classes, so Tools is reachable too.
class Calls : public bt::BridgeFixture {
protected:
    Calls() {
        // The helpers cover the shapes a call must cope with: no result, a leading nil, any number
        // of results, a run-time error and nested tables. Classy holds no fn of its own, so
        // finding it requires a lookup that honours __index.
        run(R"(
            calls = 0
            function nothing() calls = calls + 1 end
            function nilAndFive() return nil, 5 end
            function echo(...) return ... end
            function add(a, b) return a + b end
            function fails() local x = nil; return x.field end
            Tbl = { fn = function(a) return 'tbl ' .. a end, Inner = { fn = function() return 'inner' end } }
            Classy = setmetatable({}, { __index = { fn = function() return 'through index' end } })
        )");
    }
};

// A function without results gives nullopt, the same answer as a missing function, so the calls
// counter is what shows that it ran. A nil among the results is different: it keeps its place, and
// nilAndFive yields two values.
TEST_F(Calls, CallFunctionReturnsEveryResultOrNothing) {
    EXPECT_EQ(lua.callFunction("nothing"), std::nullopt);
    EXPECT_EQ(eval("calls").asNumber(), 1);
    const auto two = lua.callFunction("nilAndFive");
    ASSERT_TRUE(two.has_value());
    ASSERT_EQ(two->size(), 2u);
    EXPECT_TRUE((*two)[0].isNil());
    EXPECT_EQ((*two)[1], Value(5.0));
    // The array's elements arrive as separate arguments, in order.
    const auto echoed = lua.callFunction("echo", {Value(1), Value("b"), Value(true)});
    EXPECT_EQ(*echoed, (core::Values{Value(1.0), Value("b"), Value(true)}));
    EXPECT_EQ(lua_gettop(lua.handle()), 0);
}

TEST_F(Calls, DottedNamesWalkGlobalTables) {
    EXPECT_EQ(lua.callFunction("Tbl.fn", {Value("x")})->front().asText(), "tbl x");
    EXPECT_EQ(lua.callFunction("Tbl.Inner.fn")->front().asText(), "inner");
    EXPECT_EQ(lua.callFunction("Classy.fn")->front().asText(), "through index");
    // A registered host class is walked like a script table, so its static method is callable by
    // dotted name.
    EXPECT_EQ(lua.callFunction("Tools.Sum", {Value(1), Value(2)})->front().asNumber(), 3);
}

TEST_F(Calls, MissingFunctionsAreLoggedAndGiveNothing) {
    bt::LogCapture log;
    // These names fail in different ways: an absent global, an absent field of a real table, an
    // absent table, a global holding a number, and a step into a function as if it were a table.
    // The log line carries the full dotted name in each case.
    for (const char* name : {"NoSuchFunction", "Tbl.nope", "Nope.fn", "calls", "Tbl.fn.deeper"}) {
        EXPECT_EQ(lua.callFunction(name, {Value(1)}), std::nullopt) << name;
        EXPECT_TRUE(log.contains(std::string("Lua function ") + name + " not exists")) << name;
        // The handle lookup reports the same misses as null instead of throwing, so callers must
        // test the result before using it.
        EXPECT_EQ(lua.getFunction(name), nullptr);
    }
    EXPECT_EQ(lua_gettop(lua.handle()), 0);
}

TEST_F(Calls, ScriptErrorsBecomeHostErrorsWithTraceback) {
    try {
        lua.callFunction("fails");
        FAIL() << "no error";
    } catch (const core::Error& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("attempt to index local 'x' (a nil value)"), std::string::npos) << m;
        EXPECT_NE(m.find("stack traceback:"), std::string::npos) << m;
    }
    EXPECT_EQ(lua_gettop(lua.handle()), 0);
    try {
        // An error object without text still has to become a readable host message, so the type of
        // the object is reported.
        lua.doString("error({code = 1})");
        FAIL();
    } catch (const core::Error& e) {
        EXPECT_NE(std::string(e.what()).find("(error object is a table value)"), std::string::npos);
    }
    // Text that doesn't compile raises the same host type as a run-time error, and must leave the
    // stack just as empty.
    EXPECT_THROW(lua.doString("this is not lua"), core::Error);
    EXPECT_EQ(lua_gettop(lua.handle()), 0);
}

TEST_F(Calls, TooManyArgumentsFailBeforeAnythingIsPushed) {
    const core::Values many(9000, Value(1));
    try {
        lua.callFunction("nothing", many);
        FAIL();
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "stack overflow");
    }
    // The counter still at 0 proves the function was not entered; the refusal came before the
    // call, not out of it.
    EXPECT_EQ(eval("calls").asNumber(), 0);
    EXPECT_EQ(lua_gettop(lua.handle()), 0);
    // Calling through a handle has the same limit as calling by name.
    auto fn = lua.getFunction("nothing");
    EXPECT_THROW(fn->call(many), core::Error);
}

TEST_F(Calls, FunctionHandlesAreCountedAndReleased) {
    // The baseline is taken first because start-up may already hold references; the checks below
    // look at differences from it.
    const std::size_t base = lua.liveReferences();
    {
        core::CallableRef add = lua.getFunction("add");
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->call({Value(2), Value(3)}), (core::Values{Value(5.0)}));
        // Copying a handle shares the one Lua reference, so the count stays at base + 1. The table
        // handle below is a second reference, giving base + 2, and leaving the block drops both.
        core::CallableRef copy = add;
        EXPECT_EQ(lua.liveReferences(), base + 1);
        const Value t = eval("{}");
        EXPECT_EQ(lua.liveReferences(), base + 2);
    }
    EXPECT_EQ(lua.liveReferences(), base);

    // Dropped off the main thread: counted until the state collects it.
    core::CallableRef fn = lua.getFunction("add");
    // The handle is moved, not copied, so the thread drops the last owner. A Lua state must not be
    // touched from two threads at once, so that drop only marks the reference; join makes sure it
    // has happened before the count is read.
    std::thread([f = std::move(fn)]() mutable { f.reset(); }).join();
    EXPECT_EQ(lua.liveReferences(), base + 1);
    EXPECT_EQ(lua.collectReleased(), 1u);
    EXPECT_EQ(lua.liveReferences(), base);

    // A handle that outlives its state fails clearly and only counts down.
    auto other = std::make_unique<bridge::LuaState>();
    // The state is held by unique_ptr so that it can be closed while the handle to its print
    // function is still alive.
    core::CallableRef orphan = other->getFunction("print");
    other.reset();
    EXPECT_THROW(orphan->call(), core::Error);
    orphan.reset();
}

TEST_F(Calls, HandlesFromScriptsAndMessageFunc) {
    run("obj = { n = 10 }; function obj.addTo(self, a, b) return self.n + a + b end");
    // MessageFunc with a second argument binds it as self: the call passes 1 and 2, the function
    // receives obj, 1, 2 and returns 10 + 1 + 2 = 13. Without it the arguments go through
    // unchanged.
    const core::CallableRef bound = eval("MessageFunc(obj.addTo, obj)").asFunction();
    EXPECT_EQ(bound->call({Value(1), Value(2)}), (core::Values{Value(13.0)}));
    const core::CallableRef plain = eval("MessageFunc(add)").asFunction();
    EXPECT_EQ(plain->call({Value(1), Value(2)}), (core::Values{Value(3.0)}));
    EXPECT_NE(errorOf("MessageFunc(42)").find("bad argument #1 to 'MessageFunc'"), std::string::npos);
    // A handle pushed back into Lua is the same function.
    lua.push(Value(plain));
    lua_setglobal(lua.handle(), "back");
    // Functions compare by identity in Lua, so a wrapper that merely behaved like add would fail
    // here.
    EXPECT_TRUE(eval("back == add").asBool());
}

TEST_F(Calls, HostCallablesCrossIntoScripts) {
    int seen = 0;
    auto native = std::make_shared<core::NativeCallable>([&](const core::Values& args) {
        seen = static_cast<int>(args.size());
        // An exception leaving the callable must turn into a Lua error at the boundary; errorOf
        // then sees it come back out of the script as a host exception.
        if (args.empty()) throw core::Error("needs arguments");
        return core::Values{Value(args[0].asNumber() * 2), Value("done")};
    });
    lua.push(Value(core::CallableRef(native)));
    // lua_setglobal pops the pushed value, so the stack is balanced again.
    lua_setglobal(lua.handle(), "twice");
    EXPECT_EQ(run("return twice(21, 'x')"), (core::Values{Value(42.0), Value("done")}));
    EXPECT_EQ(seen, 2);
    EXPECT_NE(errorOf("twice()").find("needs arguments"), std::string::npos);
    EXPECT_EQ(eval("twice").asFunction(), native); // the same callable comes back
}

TEST_F(Calls, TableHandlesHonourMetamethods) {
    // The key own exists, so it is read directly, while other is absent and goes through __index,
    // which returns 'other!'.
    const core::TableRef t = eval("setmetatable({ own = 1 }, { __index = function(_, k) return k .. '!' end })").asTable();
    EXPECT_EQ(t->get("own"), Value(1.0));
    EXPECT_EQ(t->get("other"), Value("other!"));
    t->set("own", Value("changed"));
    t->set(1, Value(true));
    EXPECT_EQ(t->get("own"), Value("changed"));
    // Length counts the array part only: index 1 was just set, and the string key own adds
    // nothing.
    EXPECT_EQ(t->length(), 1u);
    const core::TableRef strict = eval("setmetatable({}, { __index = function() error('strict table') end })").asTable();
    // The __index function runs during a plain host read, so that read needs protection as a call
    // does; its error arrives as core::Error and the stack stays empty.
    EXPECT_THROW(strict->get("x"), core::Error);
    EXPECT_EQ(lua_gettop(lua.handle()), 0);
}

TEST_F(Calls, NoReferenceLeaksAcrossAWorkload) {
    const std::size_t base = lua.liveReferences();
    for (int i = 0; i < 50; ++i) {
        auto fn = lua.getFunction("echo");
        // The table and function come back as new handles in r and are then passed in again, so
        // each round makes and drops references in both directions. One missed release per round
        // would leave the final count 50 too high.
        const core::Values r = fn->call({Value(i), eval("{}"), eval("function() end")});
        EXPECT_EQ(r.size(), 3u);
        lua.callFunction("echo", r);
    }
    EXPECT_EQ(lua.liveReferences(), base);
    EXPECT_EQ(lua_gettop(lua.handle()), 0);
}

} // namespace

// The typed call and the call that keeps no result: their results, their errors, and the stack they leave,
// alone and in a batch that keeps the traceback handler in a stack slot (also when a call is made from inside a
// binding, whose stack frame cannot reach that slot).
TEST_F(Calls, TypedCallsAndBatchesGiveResultsAndErrorsAndLeaveTheStack) {
    run("function viaHost(h) return h() end");
    // getFunction returns the general callable type, while the typed call and invoke are used
    // through LuaFunction. The cast is unchecked and holds because these globals are Lua
    // functions, not host callables.
    auto add = std::static_pointer_cast<bridge::LuaFunction>(lua.getFunction("add"));
    auto echo = std::static_pointer_cast<bridge::LuaFunction>(lua.getFunction("echo"));
    auto fails = std::static_pointer_cast<bridge::LuaFunction>(lua.getFunction("fails"));
    auto nothing = std::static_pointer_cast<bridge::LuaFunction>(lua.getFunction("nothing"));
    auto viaHost = std::static_pointer_cast<bridge::LuaFunction>(lua.getFunction("viaHost"));
    lua_State* L = lua.handle();
    // A failed call must leave the stack at the height it started from, which is 1 inside a batch,
    // not 0; hence the top parameter.
    auto expectError = [&](const std::function<void()>& call, const char* text, int top) {
        try {
            call();
            ADD_FAILURE() << "no error, expected " << text;
        } catch (const core::Error& e) {
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        }
        EXPECT_EQ(lua_gettop(L), top) << text;
    };
    for (const bool batched : {false, true}) {
        // The optional lets one loop body run without and with a batch. It is destroyed at the end
        // of the round, which frees the slot, so the stack is back at 0 after the loop.
        std::optional<bridge::HandlerSlot> batch;
        if (batched) batch.emplace(lua.runtime());
        const int top = lua_gettop(L);
        EXPECT_EQ(top, batched ? 1 : 0);
        EXPECT_EQ(add->call<double>(2.0, 3.5), 5.5);
        EXPECT_EQ(echo->call<core::Value>(std::string("text")), Value("text"));
        EXPECT_TRUE(echo->call<bool>(true));
        nothing->call<void>();
        const core::Value args[2] = {Value(1), Value(2)};
        add->invoke(args, 2);
        EXPECT_TRUE(lua.invokeFunction("nothing", nullptr, 0));
        EXPECT_EQ(lua_gettop(L), top);
        expectError([&] { fails->call<void>(); }, "stack traceback:", top);
        expectError([&] { fails->invoke(nullptr, 0); }, "attempt to index local 'x'", top);
        expectError([&] { lua.invokeFunction("fails", nullptr, 0); }, "stack traceback:", top);
        // The script itself succeeds here; reading its result as a number fails, and the unread
        // result must still be removed from the stack.
        expectError([&] { echo->call<double>(std::string("not a number")); }, "expected a number, got a string value",
                    top);
        // From inside a binding the batch's slot is out of reach: the call brings its own handler.
        core::CallableRef inner = std::make_shared<core::NativeCallable>([&](const core::Values&) {
            return core::Values{Value(add->call<double>(1.0, 1.0)), Value(lua.invokeFunction("nothing", nullptr, 0))};
        });
        EXPECT_EQ(viaHost->call<double>(Value(inner)), 2.0);
        EXPECT_EQ(lua_gettop(L), top);
    }
    EXPECT_EQ(lua_gettop(L), 0);
    // Each round runs nothing three times: by typed call, by invokeFunction, and by invokeFunction
    // inside the binding. Two rounds make 6.
    EXPECT_EQ(eval("calls").asNumber(), 6);
    bt::LogCapture log;
    EXPECT_FALSE(lua.invokeFunction("NoSuchFunction", nullptr, 0));
    EXPECT_TRUE(log.contains("Lua function NoSuchFunction not exists"));
}

// The typed calls by name, by text and by an interned name: plain, dotted and through the globals' metamethods;
// the first result read as asked; misses logged; errors with their traceback; the stack as it was.
TEST_F(Calls, TypedCallsByNameGiveTheFirstResultOrNothing) {
    static const bridge::LuaName add("add"), dotted("Tbl.Inner.fn"), viaMeta("viaMeta"), missing("NoTypedFunction");
    static const bridge::LuaName failing("fails");
    lua_State* L = lua.handle();
    EXPECT_EQ(lua.call<double>("add", 2.0, 3.5), 5.5);
    EXPECT_EQ(lua.call<double>(add, 1, 2), 3.0);
    EXPECT_EQ(lua.call<core::Value>("Tbl.fn", "x"), Value("tbl x"));
    EXPECT_EQ(lua.call<core::Value>(dotted), Value("inner"));
    EXPECT_EQ(lua.call<core::Value>("Classy.fn"), Value("through index"));
    EXPECT_EQ(lua.call<core::Value>("nilAndFive"), Value()); // the first result only
    EXPECT_EQ(lua.call<core::Value>("nothing"), Value());    // no result reads as nil
    EXPECT_EQ(lua.call<bool>("echo", false), false);
    EXPECT_TRUE(lua.invoke(add, 1.0, 2.0));
    EXPECT_TRUE(lua.invoke("nothing"));
    // One run came from the typed call that read nil and one from invoke, which makes 2.
    EXPECT_EQ(eval("calls").asNumber(), 2);
    // viaMeta is never stored as a global, so every lookup of it has to go through __index. For
    // other names the handler returns nil, so the misses below remain misses.
    run("setmetatable(_G, { __index = function(_, k) if k == 'viaMeta' then return function(a) return a * 2 end end end })");
    EXPECT_EQ(lua.call<double>(viaMeta, 21), 42.0);
    EXPECT_EQ(lua.call<double>("viaMeta", 4), 8.0);
    EXPECT_EQ(lua_gettop(L), 0);

    bt::LogCapture log;
    EXPECT_EQ(lua.call<double>(missing, 1.0), std::nullopt);
    EXPECT_FALSE(lua.invoke("Tbl.nope"));
    EXPECT_TRUE(log.contains("Lua function NoTypedFunction not exists"));
    EXPECT_TRUE(log.contains("Lua function Tbl.nope not exists"));
    EXPECT_EQ(lua_gettop(L), 0);

    for (const auto& call : std::vector<std::function<void()>>{[&] { lua.invoke(failing); },
                                                             [&] { lua.call<core::Value>("fails"); }}) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const core::Error& e) {
            EXPECT_NE(std::string(e.what()).find("attempt to index local 'x'"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("stack traceback:"), std::string::npos) << e.what();
        }
        EXPECT_EQ(lua_gettop(L), 0);
    }
    try {
        lua.call<double>("echo", "not a number");
        ADD_FAILURE() << "no error";
    } catch (const core::Error& e) {
        EXPECT_NE(std::string(e.what()).find("expected a number, got a string value"), std::string::npos) << e.what();
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

// A table handle passed to a typed call arrives as the table itself; one of another state arrives as nil.
TEST_F(Calls, TypedCallsPassTableHandlesAsTheirTables) {
    // tagOf answers nil for a nil argument instead of failing, which lets the foreign handle be
    // checked by result. rawequal bypasses __eq, so same is true only for the very same table.
    run("function tagOf(t) return t and t.tag end function same(a, b) return rawequal(a, b) end");
    const core::TableRef mine = eval("{ tag = 'mine' }").asTable();
    EXPECT_EQ(lua.call<core::Value>("tagOf", mine), Value("mine"));
    run("kept = { tag = 'kept' }");
    const core::TableRef kept = eval("kept").asTable();
    EXPECT_EQ(lua.call<bool>("same", kept, eval("kept")), true);
    bridge::LuaState other;
    const core::TableRef foreign = other.doString("return { tag = 'other' }").at(0).asTable();
    EXPECT_EQ(lua.call<core::Value>("tagOf", foreign), Value());
    EXPECT_EQ(lua_gettop(lua.handle()), 0);
}

// Each state interns a name for itself: two states alive at once each get their own string, also when a name
// is first used in a state made after another one closed.
TEST(LuaNames, EachStateInternsItsOwnString) {
    static const bridge::LuaName echoName("echoName"), tag("tag");
    auto first = std::make_unique<bridge::LuaState>();
    bridge::LuaState second;
    // echoName returns its argument only when exactly one arrived, so a stray or lost stack value
    // shows up as 'wrong'.
    const char* code = "function echoName(...) return select('#', ...) == 1 and (...) or 'wrong' end";
    first->doString(code);
    second.doString(code);
    // The second round uses names both states have already interned, with calls alternating
    // between the states.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(first->call<core::Value>(echoName, tag), Value("tag"));
        EXPECT_EQ(second.call<core::Value>(echoName, tag), Value("tag"));
        EXPECT_EQ(second.call<core::Value>(echoName, echoName), Value("echoName"));
    }
    // A state made after this one closes can be given the same memory, so a string remembered by
    // the state's address alone would be stale. The tables made in third put other objects on its
    // heap before the names are used.
    first.reset();
    bridge::LuaState third;
    third.doString("x = {} for i = 1, 20 do x[i] = {} end");
    third.doString(code);
    EXPECT_EQ(third.call<core::Value>(echoName, tag), Value("tag"));
}
