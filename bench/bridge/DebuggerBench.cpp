// What the script debugger costs a frame that hits no breakpoint. A frame here is 1,000 script components'
// updates called from the host (each a few lines of table arithmetic in the file game/hero), and the same
// updates driven by one script loop (game/world), where the JIT counts most. Each runs with no debugger; with
// the JIT off and no debugger (the floor of any hook); with a debugger and no breakpoint (every file loaded
// with entry probes, none armed); with a breakpoint set before the files load in another file, in another
// function of hero's file, or inside the running Update on a line that never runs; and with a breakpoint set
// after the files loaded in another file or in another function of hero's file (the probes are armed then).
// Goal: with breakpoints set before or after loading and none in the running functions, at most 2x the frame
// without.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "bridge/LuaFunction.h"
#include "bridge/LuaState.h"
#include "bridge/StartupScripts.h"
#include "bridge/debug/ScriptDebugger.h"
#include "bridge/modules/NativeModules.h"
#include "core/Callable.h"
#include "core/Error.h"

using namespace hearth;

namespace {

constexpr int kComponents = 1000;

const std::map<std::string, std::string> kFiles = {
    {"game/hero", R"(local Hero = {}
Hero.__index = Hero
function Hero.New(i) return setmetatable({ x = i, y = 0, speed = 1 + i % 7, hits = 0 }, Hero) end
function Hero:Update(dt)
    local step = self.speed * dt
    self.x = self.x + step
    self.y = self.y + step * 0.5
    if self.x > 1000 then self.x = 0 end
    self.hits = self.hits + 1
    if self.hits < 0 then
        self.hits = 0 -- never runs: the benchmark's unhit breakpoint in the running function
    end
end
function Hero:Reset()
    self.x = 0 -- never runs: the unhit breakpoint in another function of the file
end
return Hero)"},
    {"game/world", R"(local Hero = require("game.hero")
Heroes = {}
for i = 1, 1000 do Heroes[i] = Hero.New(i) end
function UpdateOne(i, dt) Heroes[i]:Update(dt) end
function Tick(dt)
    for i = 1, #Heroes do Heroes[i]:Update(dt) end
end)"},
    {"game/other", "return function()\n  return 1\nend"},
};

enum class Mode {
    Off,
    JitOff,
    NoBreakpoint,
    BreakpointElsewhere,
    BreakpointInFile,
    BreakpointInFunction,
    LateBreakpointElsewhere,
    LateBreakpointInFile
};

struct Fixture {
    bridge::LuaState lua;
    std::unique_ptr<bridge::debug::ScriptDebugger> debugger;
    core::CallableRef updateOne, tick;

    explicit Fixture(Mode mode) {
        if (mode != Mode::Off && mode != Mode::JitOff)
            debugger = std::make_unique<bridge::debug::ScriptDebugger>(bridge::debug::SourceMap());
        lua.setFileReader([](const std::string& name) -> std::optional<std::string> {
            if (auto it = kFiles.find(name); it != kFiles.end()) return it->second;
            return bridge::findStartupScript(name);
        });
        bridge::openAll(lua.handle());
        lua.start();
        // Breakpoints set before the files load (as with --debug-wait), or after (arming the loaded probes).
        if (mode == Mode::BreakpointElsewhere) debugger->setBreakpoints("/g/lua/game/other.lua", {{0, 2}});
        if (mode == Mode::BreakpointInFile) debugger->setBreakpoints("/g/lua/game/hero.lua", {{0, 15}});
        if (mode == Mode::BreakpointInFunction) debugger->setBreakpoints("/g/lua/game/hero.lua", {{0, 11}});
        lua.doString("require('game.world'); require('game.other')");
        if (mode == Mode::JitOff) lua.doString("jit.off(); jit.flush()");
        if (mode == Mode::LateBreakpointElsewhere) debugger->setBreakpoints("/g/lua/game/other.lua", {{0, 2}});
        if (mode == Mode::LateBreakpointInFile) debugger->setBreakpoints("/g/lua/game/hero.lua", {{0, 15}});
        updateOne = lua.getFunction("UpdateOne");
        tick = lua.getFunction("Tick");
        if (!updateOne || !tick) throw core::Error("the benchmark's scripts did not load");
    }
};

void hostDriven(benchmark::State& s, Mode mode) {
    Fixture f(mode);
    auto* fn = static_cast<bridge::LuaFunction*>(f.updateOne.get());
    for (auto _ : s)
        for (int i = 1; i <= kComponents; ++i) fn->call<void>(static_cast<double>(i), 0.02);
}

void scriptDriven(benchmark::State& s, Mode mode) {
    Fixture f(mode);
    auto* fn = static_cast<bridge::LuaFunction*>(f.tick.get());
    for (auto _ : s) fn->call<void>(0.02);
}

void BM_HostFrameDebugOff(benchmark::State& s) { hostDriven(s, Mode::Off); }
void BM_HostFrameJitOff(benchmark::State& s) { hostDriven(s, Mode::JitOff); }
void BM_ScriptFrameJitOff(benchmark::State& s) { scriptDriven(s, Mode::JitOff); }
void BM_HostFrameNoBreakpoint(benchmark::State& s) { hostDriven(s, Mode::NoBreakpoint); }
void BM_ScriptFrameNoBreakpoint(benchmark::State& s) { scriptDriven(s, Mode::NoBreakpoint); }
void BM_HostFrameLateBreakpointInFile(benchmark::State& s) { hostDriven(s, Mode::LateBreakpointInFile); }
void BM_ScriptFrameLateBreakpointInFile(benchmark::State& s) { scriptDriven(s, Mode::LateBreakpointInFile); }
void BM_HostFrameBreakpointElsewhere(benchmark::State& s) { hostDriven(s, Mode::BreakpointElsewhere); }
void BM_HostFrameLateBreakpointElsewhere(benchmark::State& s) { hostDriven(s, Mode::LateBreakpointElsewhere); }
void BM_ScriptFrameLateBreakpointElsewhere(benchmark::State& s) { scriptDriven(s, Mode::LateBreakpointElsewhere); }
void BM_HostFrameBreakpointInFile(benchmark::State& s) { hostDriven(s, Mode::BreakpointInFile); }
void BM_HostFrameBreakpointInFunction(benchmark::State& s) { hostDriven(s, Mode::BreakpointInFunction); }
void BM_ScriptFrameDebugOff(benchmark::State& s) { scriptDriven(s, Mode::Off); }
void BM_ScriptFrameBreakpointElsewhere(benchmark::State& s) { scriptDriven(s, Mode::BreakpointElsewhere); }
void BM_ScriptFrameBreakpointInFile(benchmark::State& s) { scriptDriven(s, Mode::BreakpointInFile); }
void BM_ScriptFrameBreakpointInFunction(benchmark::State& s) { scriptDriven(s, Mode::BreakpointInFunction); }

BENCHMARK(BM_HostFrameDebugOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostFrameJitOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostFrameNoBreakpoint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostFrameBreakpointElsewhere)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostFrameLateBreakpointElsewhere)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostFrameLateBreakpointInFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostFrameBreakpointInFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HostFrameBreakpointInFunction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptFrameDebugOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptFrameJitOff)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptFrameNoBreakpoint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptFrameBreakpointElsewhere)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptFrameLateBreakpointElsewhere)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptFrameLateBreakpointInFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptFrameBreakpointInFile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptFrameBreakpointInFunction)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
