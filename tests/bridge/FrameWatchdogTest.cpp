#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "bridge/FrameWatchdog.h"
#include "bridge/LuaState.h"
#include "core/Error.h"

using hearth::bridge::FrameWatchdog;
using hearth::bridge::LuaState;

namespace {

// Reports the watchdog made, for a callback that returns.
class Reports {
public:
    FrameWatchdog::Expired sink() {
        return [this](const std::string& report) {
            std::lock_guard lock(mutex_);
            reports_.push_back(report);
            changed_.notify_all();
        };
    }
    std::vector<std::string> all() {
        std::lock_guard lock(mutex_);
        return reports_;
    }
    // Waits (at most `bound`) for the first report.
    bool waitForOne(std::chrono::seconds bound) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, bound, [&] { return !reports_.empty(); });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> reports_;
};

} // namespace

// The loop is compiled at once: a debug hook would never be looked at again, the profiler tick is.
TEST(FrameWatchdogDeathTest, ACompiledEndlessLoopIsStoppedWithItsTraceback) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            LuaState lua;
            FrameWatchdog watchdog(lua, 0.2, [](const std::string& report) {
                std::fprintf(stderr, "%s\n", report.c_str());
                std::fflush(stderr);
                std::_Exit(4);
            });
            watchdog.arm("frame 7");
            lua.doString("local function spin() while true do end end\nspin()", "=endless");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(4),
        "frame 7 ran longer than the frame time limit of 0.2 s\nstack traceback:\n\tendless:1: in function 'spin'");
}

TEST(FrameWatchdog, ALongFrameInAScriptIsReportedOnceWithTheScriptsTraceback) {
    LuaState lua;
    Reports reports;
    FrameWatchdog watchdog(lua, 0.1, reports.sink());
    watchdog.arm("frame 3");
    // Busy for well past the limit, then done: the report comes from inside the loop, and only once.
    lua.doString("local function busy() local t = os.clock() while os.clock() - t < 1.5 do end end\nbusy()", "=busy");
    watchdog.disarm();
    const std::vector<std::string> got = reports.all();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rfind("frame 3 ran longer than the frame time limit of 0.1 s\nstack traceback:\n\tbusy:1: in function 'busy'", 0), 0u)
        << got[0];
}

TEST(FrameWatchdog, FramesThatEndInTimeAreNeverReported) {
    LuaState lua;
    Reports reports;
    FrameWatchdog watchdog(lua, 0.3, reports.sink());
    for (int frame = 1; frame <= 5; ++frame) {
        watchdog.arm("frame " + std::to_string(frame));
        lua.doString("local n = 0 for i = 1, 1e5 do n = n + i end");
        watchdog.disarm();
    }
    // Idle, disarmed, and then running scripts again: nothing is due.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    lua.doString("local t = os.clock() while os.clock() - t < 0.2 do end");
    EXPECT_TRUE(reports.all().empty());
}

TEST(FrameWatchdog, AFrameStuckOutsideScriptsIsReportedByTheWatchdogItself) {
    LuaState lua;
    Reports reports;
    FrameWatchdog watchdog(lua, 0.1, reports.sink());
    watchdog.arm("frame 9");
    // The main thread blocks in host code; the report arrives from the watchdog's thread.
    ASSERT_TRUE(reports.waitForOne(std::chrono::seconds(10)));
    watchdog.disarm();
    const std::vector<std::string> got = reports.all();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "frame 9 ran longer than the frame time limit of 0.1 s\n(stuck outside any script: no script traceback)");
}

TEST(FrameWatchdog, OneProfilerPerProcess) {
    LuaState a, b;
    Reports reports;
    {
        FrameWatchdog first(a, 1, reports.sink());
        try {
            FrameWatchdog second(b, 1, reports.sink());
            ADD_FAILURE() << "two watchdogs share the profiler";
        } catch (const hearth::core::Error& e) {
            EXPECT_EQ(std::string(e.what()), "cannot watch frames: another Lua state's watchdog holds LuaJIT's profiler");
        }
    }
    EXPECT_NO_THROW(FrameWatchdog(b, 1, reports.sink()));
    EXPECT_THROW(FrameWatchdog(b, 0, reports.sink()), hearth::core::Error);
}
