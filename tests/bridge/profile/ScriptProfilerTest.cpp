// Script sampling through LuaJIT's profiler, sharing it with the frame watchdog.
#include <gtest/gtest.h>

#include <ctime>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/FrameWatchdog.h"
#include "bridge/LuaState.h"
#include "bridge/profile/ProfilerTicks.h"
#include "bridge/profile/ScriptProfiler.h"
#include "engine/object/FramePhases.h"

using hearth::bridge::FrameWatchdog;
using hearth::bridge::LuaState;
using hearth::bridge::ProfilerTicks;
using hearth::bridge::ScriptProfiler;
using hearth::engine::FramePhases;

namespace {

constexpr const char* kBusy = "function hot() local t = os.clock() while os.clock() - t < 0.3 do end end\n"
                              "function cool() local n = 0 for i = 1, 1e5 do n = n + i end return n end\n"
                              "function outer() cool() hot() end\n"
                              "outer()";

long samplesEndingIn(const ScriptProfiler& p, const std::string& suffix) {
    long n = 0;
    for (const auto& [stack, count] : p.stacks())
        if (stack.size() >= suffix.size() && stack.compare(stack.size() - suffix.size(), suffix.size(), suffix) == 0) n += count;
    return n;
}

struct Reports {
    std::mutex mutex;
    std::vector<std::string> lines;
    FrameWatchdog::Expired sink() {
        return [this](const std::string& r) {
            std::lock_guard lock(mutex);
            lines.push_back(r);
        };
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return lines.size();
    }
};

} // namespace

TEST(ScriptProfiler, RecordsTheRunningStackUnderTheFramePhase) {
    LuaState lua;
    ScriptProfiler profiler;
    FramePhases::start();
    profiler.start(lua.handle(), 1);
    {
        FramePhases::Scope part(FramePhases::Beats);
        lua.doString(kBusy, "=busy");
    }
    profiler.stop();
    FramePhases::stop();
    ASSERT_GT(profiler.samples(), 0);
    // Outermost first, under the phase; nearly all of it in hot, called from outer.
    EXPECT_GT(samplesEndingIn(profiler, ";busy:outer;busy:hot"), profiler.samples() / 2);
    for (const auto& [stack, count] : profiler.stacks()) EXPECT_EQ(stack.rfind("beats;", 0), 0u) << stack;
    EXPECT_GT(profiler.secondsPerSample(), 0);
    EXPECT_EQ(ProfilerTicks::intervalMs(), 0); // the profiler is off again
}

TEST(ScriptProfiler, SharesLuaJITsProfilerWithTheFrameWatchdog) {
    LuaState lua;
    Reports reports;
    FrameWatchdog watchdog(lua, 0.1, reports.sink());
    EXPECT_EQ(ProfilerTicks::intervalMs(), FrameWatchdog::kTickMilliseconds);
    {
        ScriptProfiler profiler;
        profiler.start(lua.handle(), 1);
        EXPECT_EQ(ProfilerTicks::intervalMs(), 1); // the shorter interval wins
        watchdog.arm("frame 1");
        lua.doString(kBusy, "=busy");
        watchdog.disarm();
        EXPECT_GT(samplesEndingIn(profiler, "busy:hot"), 0);
        EXPECT_EQ(reports.count(), 1u); // the watchdog still saw its ticks
    }
    // The profiler gone, the watchdog ticks on alone.
    EXPECT_EQ(ProfilerTicks::intervalMs(), FrameWatchdog::kTickMilliseconds);
    watchdog.arm("frame 2");
    lua.doString(kBusy, "=busy");
    watchdog.disarm();
    EXPECT_EQ(reports.count(), 2u);
}

// LuaJIT reports the ticks that came while the engine ran at the next script; they are the engine's, not that
// script's.
TEST(ScriptProfiler, TicksThatCameWhileNoScriptRanAreNotCreditedToTheNextScript) {
    LuaState lua;
    ScriptProfiler profiler;
    FramePhases::start();
    profiler.start(lua.handle(), 1);
    for (int frame = 0; frame < 5; ++frame) {
        {
            FramePhases::Scope part(FramePhases::Render);
            // 40 ms of processor time in the engine: about ten ticks at the usual 4 ms timer step, more at 1 ms.
            const std::clock_t until = std::clock() + CLOCKS_PER_SEC / 25;
            while (std::clock() < until) {
            }
        }
        FramePhases::Scope part(FramePhases::Beats);
        lua.doString("quick = (quick or 0) + 1", "=quick");
    }
    profiler.stop();
    FramePhases::stop();
    EXPECT_GE(profiler.samples(), 20); // the engine's ticks were reported ...
    long credited = 0;
    for (const auto& [stack, count] : profiler.stacks()) credited += count;
    EXPECT_LE(credited, 5) << "at most one for each of the five short scripts";
    EXPECT_EQ(credited + profiler.engineSamples(), profiler.samples());
}
