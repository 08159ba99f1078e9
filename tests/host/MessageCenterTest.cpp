/*
 * Checks how messages posted by name, or queued as a direct call, are delivered later on the
 * thread that drains the queue. Post and Call add work from whatever thread they run on, and
 * DealMessage then runs it in posting order, looking up the handler by name. Handlers are native
 * callables built by a small helper or Lua functions taken from a script state. Queue and handler
 * table are static and shared by the tests, so the fixture resets them around each one. The cases
 * cover posts made during a drain, replaced handlers, nested drains, handlers that throw and
 * several threads posting at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include <lua.hpp>

#include "bridge/LuaState.h"
#include "core/Error.h"
#include "host/MessageCenter.h"

using namespace hearth;
using host::MessageCenter;

namespace {

// Adapts a void lambda to the callable interface by returning an empty Values. The lambdas passed
// in capture the test's locals by reference, so such a handler must not run once the test body has
// ended.
core::CallableRef fn(std::function<void(const core::Values&)> f) {
    return std::make_shared<core::NativeCallable>([f](const core::Values& v) {
        f(v);
        return core::Values{};
    });
}

class MessageCenterTest : public ::testing::Test {
protected:
    // The reset beforehand matters too: a leftover message would change both the pending() counts
    // and the delivery order.
    void SetUp() override { MessageCenter::resetForTests(); }
    void TearDown() override { MessageCenter::resetForTests(); }
};

} // namespace

TEST_F(MessageCenterTest, DeliversInPostingOrderIncludingPostsDuringTheDrain) {
    std::vector<std::string> seen;
    MessageCenter::Register("A", fn([&](const core::Values& v) {
        seen.push_back("A" + v.at(0).toString());
        // Posting from inside a handler appends to the queue being drained, so B with 9 arrives
        // after the A with 2 that was already waiting, yet within the same DealMessage call.
        if (v.at(0).asInt64() == 1) MessageCenter::Post("B", core::Values{core::Value(9)});
    }));
    MessageCenter::Register("B", fn([&](const core::Values& v) {
        seen.push_back("B" + std::to_string(v.size()) + (v.empty() ? "" : v[0].toString()));
    }));
    MessageCenter::Post("A", core::Values{core::Value(1)});
    MessageCenter::Post("B");                 // no array: an empty one reaches the handler
    MessageCenter::Post("nobody", core::Values{}); // no handler: dropped
    MessageCenter::Post("A", core::Values{core::Value(2)});
    MessageCenter::DealMessage();
    // "B19" is the array size 1 followed by the value 9, not nineteen; "B0" is the post made
    // without an array.
    EXPECT_EQ(seen, (std::vector<std::string>{"A1", "B0", "A2", "B19"}));
    EXPECT_EQ(MessageCenter::pending(), 0u);
}

TEST_F(MessageCenterTest, PostedBeforeRegisteringReachesTheLaterHandler) {
    // The handler is looked up at delivery and not at posting, so a message may be queued before
    // its name has a handler.
    MessageCenter::Post("late", core::Values{core::Value("x")});
    int calls = 0;
    MessageCenter::Register("late", fn([&](const core::Values&) { calls += 100; }));
    // The comparison adds 1 or 0 and the replaced handler would add 100, so a total of 1 proves
    // that this one ran once, with the right argument.
    MessageCenter::Register("late", fn([&](const core::Values& v) { calls += v.at(0).asText() == "x"; }));
    MessageCenter::DealMessage();
    EXPECT_EQ(calls, 1); // the replacing handler got it
}

TEST_F(MessageCenterTest, CallFromAWorkerRunsOnTheDrainingThread) {
    std::thread::id ranOn;
    core::Values got;
    std::thread worker([&] {
        // Call queues the callable together with its arguments, so no registered name is involved.
        // Both captured locals are written during the drain on the main thread, after the worker
        // was joined, and need no lock.
        MessageCenter::Call(fn([&](const core::Values& v) {
                                ranOn = std::this_thread::get_id();
                                got = v;
                            }),
                            core::Values{core::Value(1), core::Value(2)});
    });
    worker.join();
    EXPECT_EQ(got.size(), 0u); // nothing ran yet
    MessageCenter::DealMessage();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], core::Value(1));
    EXPECT_EQ(got[1], core::Value(2));
}

TEST_F(MessageCenterTest, AFailingHandlerStopsTheDrainAndTheRestWait) {
    std::vector<int> seen;
    MessageCenter::Register("n", fn([&](const core::Values& v) {
        const int n = static_cast<int>(v.at(0).asInt64());
        // The failing message is used up, not retried. Of 1, 2, 3, 4 the first is recorded, 2
        // throws out of DealMessage, and 3 and 4 stay queued, which gives the pending count of 2;
        // the next drain resumes at 3.
        if (n == 2) throw core::Error("boom");
        seen.push_back(n);
    }));
    for (int i = 1; i <= 4; ++i) MessageCenter::Post("n", core::Values{core::Value(i)});
    EXPECT_THROW(MessageCenter::DealMessage(), core::Error);
    EXPECT_EQ(seen, (std::vector<int>{1}));
    EXPECT_EQ(MessageCenter::pending(), 2u);
    MessageCenter::DealMessage();
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 4}));
}

TEST_F(MessageCenterTest, FourPostingThreadsLoseNothingAndKeepEachThreadsOrder) {
    constexpr int kThreads = 4, kPerThread = 20000;
    // A plain map is enough although four threads post: the handler that fills it runs on the main
    // thread, the one that drains.
    std::map<int, std::vector<int>> byThread;
    std::atomic<bool> done{false};
    MessageCenter::Register("m", fn([&](const core::Values& v) {
        byThread[static_cast<int>(v[0].asInt64())].push_back(static_cast<int>(v[1].asInt64()));
    }));
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) MessageCenter::Post("m", core::Values{core::Value(t), core::Value(i)});
        });
    // Drain while they post, as the frame loop would.
    std::thread joiner([&] {
        // Joining on a separate thread leaves the main thread free to drain while posts still
        // arrive.
        for (auto& p : posters) p.join();
        done = true;
    });
    while (!done) MessageCenter::DealMessage();
    joiner.join();
    // Posts made between the end of the last drain in the loop and the setting of the flag are
    // still queued here, so one more drain is needed before counting.
    MessageCenter::DealMessage();
    ASSERT_EQ(byThread.size(), static_cast<std::size_t>(kThreads));
    for (auto& [t, seq] : byThread) {
        ASSERT_EQ(seq.size(), static_cast<std::size_t>(kPerThread)) << "thread " << t;
        // Matching value against index exposes a lost, doubled or reordered message within one
        // thread. How the threads interleave is left open.
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seq[i], i) << "thread " << t;
    }
}

TEST_F(MessageCenterTest, ScriptHandlersKeepTheOrderThroughAReplacedHandlerANestedDrainAndAnError) {
    bridge::LuaState lua;
    lua.doString(R"(
        seen = {}
        function h(a, b) seen[#seen + 1] = a .. b end
        function h2(a, b) seen[#seen + 1] = 'new' .. a end
        function bad() error('bad handler') end
    )");
    MessageCenter::Register("s", lua.getFunction("h"));
    MessageCenter::Register("bad", lua.getFunction("bad"));
    MessageCenter::Register("swap", fn([&](const core::Values&) {
        MessageCenter::Register("s", lua.getFunction("h2")); // the messages still queued go to the new one
        MessageCenter::DealMessage();                        // and a nested drain goes on in order
    }));
    MessageCenter::Post("s", core::Values{core::Value(1), core::Value("x")});
    MessageCenter::Post("swap");
    MessageCenter::Post("s", core::Values{core::Value(2), core::Value("y")});
    MessageCenter::Post("bad");
    MessageCenter::Post("s", core::Values{core::Value(3), core::Value("z")});
    try {
        // The first s runs h and records "1x". Then swap installs h2, and its nested drain
        // delivers the second s as "new2" before bad throws. That error leaves the nested drain,
        // the swap handler and this outer call, so just the third s remains queued, and the later
        // drain records it as "new3".
        MessageCenter::DealMessage();
        FAIL() << "the failing script handler did not stop the drain";
    } catch (const core::Error& e) {
        EXPECT_NE(std::string(e.what()).find("bad handler"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("stack traceback:"), std::string::npos) << e.what();
    }
    // An error that passes through two drains must still leave nothing behind on the Lua stack.
    EXPECT_EQ(lua_gettop(lua.handle()), 0);
    EXPECT_EQ(MessageCenter::pending(), 1u);
    MessageCenter::DealMessage();
    EXPECT_EQ(lua.doString("return table.concat(seen, ' ')").at(0).asText(), "1x new2 new3");
    EXPECT_EQ(lua_gettop(lua.handle()), 0);
}

TEST_F(MessageCenterTest, ArraysOfEveryLengthReachScriptAndNativeHandlersIntactPastAFailureMidBatch) {
    // Short arrays are held in the queued message itself and longer ones as posted; hundreds of messages span
    // several of the queue's blocks, and a failure in the middle leaves exactly the rest waiting.
    bridge::LuaState lua;
    // The count comes from select('#'), so it reflects the arguments really passed, and the extra
    // parentheses around select(i, ...) cut its results down to one value.
    lua.doString(R"(
        got = {}
        function h(...)
            local n = select('#', ...)
            local parts = {}
            for i = 1, n do parts[i] = tostring((select(i, ...))) end
            got[#got + 1] = n .. ':' .. table.concat(parts, ',')
        end
    )");
    MessageCenter::Register("s", lua.getFunction("h"));
    std::vector<std::string> native;
    MessageCenter::Register("n", fn([&](const core::Values& v) {
        // The size and type are tested first because the ordinary arrays include an empty one and
        // a single number, on which v[0] or asText() would not fit.
        if (v.size() == 1 && v[0].isString() && v[0].asText() == "fail") throw core::Error("native failure");
        std::string line = std::to_string(v.size()) + ":";
        for (std::size_t i = 0; i < v.size(); ++i) line += (i ? "," : "") + v[i].toString();
        native.push_back(line);
    }));
    const std::vector<core::Values> arrays = {
        {}, {core::Value(1)}, {core::Value("a"), core::Value(2.5)},
        {core::Value("x"), core::Value(true), core::Value(3)},
        {core::Value(1), core::Value(2), core::Value(3), core::Value(4), core::Value("five")}};
    const std::vector<std::string> scriptLines = {"0:", "1:1", "2:a,2.5", "3:x,true,3", "5:1,2,3,4,five"};
    constexpr int kRounds = 60; // 300 messages of each name
    for (int r = 0; r < kRounds; ++r)
        for (const core::Values& a : arrays) {
            MessageCenter::Post("s", a);
            MessageCenter::Post("n", a);
        }
    // This message follows all 600 ordinary ones, so both handlers have seen every round when it
    // throws, and just the three script messages behind it stay pending.
    MessageCenter::Post("n", core::Values{core::Value("fail")});
    for (int r = 0; r < 3; ++r) MessageCenter::Post("s", arrays[static_cast<std::size_t>(r)]);
    EXPECT_THROW(MessageCenter::DealMessage(), core::Error);
    EXPECT_EQ(MessageCenter::pending(), 3u);
    ASSERT_EQ(native.size(), arrays.size() * kRounds);
    for (std::size_t i = 0; i < native.size(); ++i) {
        const core::Values& a = arrays[i % arrays.size()];
        std::string line = std::to_string(a.size()) + ":";
        for (std::size_t k = 0; k < a.size(); ++k) line += (k ? "," : "") + a[k].toString();
        // Messages repeat in cycles of five: native[7] must match arrays[2], which is "2:a,2.5".
        ASSERT_EQ(native[i], line) << "native message " << i;
    }
    MessageCenter::DealMessage();
    EXPECT_EQ(MessageCenter::pending(), 0u);
    const std::size_t total = arrays.size() * kRounds + 3;
    ASSERT_EQ(lua.doString("return #got").at(0).asInt64(), static_cast<std::int64_t>(total));
    for (std::size_t i = 0; i < total; ++i) {
        // The first 300 lines cycle through the five arrays and the last three start over, so i =
        // 302 expects scriptLines[2]. The lookup below uses i + 1 because Lua indexes from 1.
        const std::string expected = i < arrays.size() * kRounds ? scriptLines[i % arrays.size()] : scriptLines[i - arrays.size() * kRounds];
        ASSERT_EQ(lua.doString("return got[" + std::to_string(i + 1) + "]").at(0).asText(), expected) << "script message " << i;
    }
    EXPECT_EQ(lua_gettop(lua.handle()), 0);
}
