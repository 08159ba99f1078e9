// The script debugger over a bridge state: no hook while nothing needs one, the line hook only inside files
// with breakpoints, conditions, log points, error stops and the chunk-name mapping to the game's lua/ files.
#include <filesystem>
#include <fstream>

#include <lua.hpp>

#include "../BridgeTestSupport.h"
#include "bridge/debug/EntryProbes.h"
#include "bridge/debug/ScriptDebugger.h"

using namespace hearth;
using bridge::debug::Breakpoint;
using bridge::debug::ScriptDebugger;
using bridge::debug::SourceMap;
using bridge::debug::StopReason;

namespace {

struct Stop {
    StopReason reason;
    int line;
    std::string path, text, probe;
};

// Records each stop (with the top frame and an expression evaluated there) and lets the script go on.
class Recorder : public ScriptDebugger::Listener {
public:
    explicit Recorder(ScriptDebugger& d) : d_(d) { d_.setListener(this); }
    ~Recorder() override { d_.setListener(nullptr); }

    void stopped(StopReason reason, const std::string& text) override {
        const auto frames = d_.inspector().frames();
        bool ok = false;
        const std::string probe =
            probe_.empty() ? "" : d_.inspector().evaluate(probe_, frames.empty() ? 0 : 1, ok).value;
        stops.push_back(
            {reason, frames.empty() ? 0 : frames[0].line, frames.empty() ? "" : frames[0].path, text, probe});
        d_.resume();
    }
    void output(const std::string& text) override { outputs.push_back(text); }
    void verified(const std::string& path, const Breakpoint&) override { verifiedPaths.push_back(path); }

    std::string probe_;
    std::vector<Stop> stops;
    std::vector<std::string> outputs, verifiedPaths;

private:
    ScriptDebugger& d_;
};

// A script file as precompiled bytecode (which gets no probes), with the chunk name the loader gives it.
std::string precompiled(const std::string& source, const std::string& chunkName) {
    lua_State* L = luaL_newstate();
    std::string out;
    if (luaL_loadbuffer(L, source.data(), source.size(), chunkName.c_str()) == 0)
        lua_dump(
            L,
            [](lua_State*, const void* p, size_t n, void* ud) {
                static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
                return 0;
            },
            &out);
    lua_close(L);
    return out;
}

class Debugging : public bt::BridgeFixture {
protected:
    Debugging() : debugger(SourceMap()) { debugger.attach(lua.handle()); }
    bool jitOn() { return eval("jit.status()").truthy(); }
    ScriptDebugger debugger;
};

TEST_F(Debugging, NoHookAndTheJitOnUntilABreakpointNeedsThem) {
    EXPECT_FALSE(debugger.hookInstalled());
    EXPECT_TRUE(jitOn());
    debugger.setStopOnErrors(true); // error stops come from the error handler, not a hook
    EXPECT_FALSE(debugger.hookInstalled());
    // A file that loads after its breakpoints were set gets entry probes: the JIT stays on.
    debugger.setBreakpoints("/game/lua/a.lua", {Breakpoint{0, 2}});
    EXPECT_TRUE(debugger.hookInstalled());
    EXPECT_TRUE(jitOn());
    files["a"] = "return function()\n  return 1\nend";
    files["late"] = "return function()\n  return 2\nend";
    run("A = require('a')");
    EXPECT_TRUE(jitOn());
    run("A()");
    EXPECT_FALSE(debugger.hookInstalled()); // outside a's functions, no hook at all
    // A file without probes (here precompiled) that gets breakpoints: the call hook watches entries, with the
    // JIT off (compiled code would run past the hook).
    files["late"] = precompiled(files["late"], "@late");
    run("Late = require('late')");
    debugger.setBreakpoints("/game/lua/late.lua", {Breakpoint{0, 2}});
    EXPECT_TRUE(debugger.hookInstalled());
    EXPECT_FALSE(jitOn());
    debugger.setBreakpoints("/game/lua/late.lua", {});
    EXPECT_TRUE(jitOn());
    debugger.setBreakpoints("/game/lua/a.lua", {});
    EXPECT_FALSE(debugger.hookInstalled());
    EXPECT_TRUE(jitOn());
    debugger.setBreakpoints("/game/lua/a.lua", {Breakpoint{0, 2}});
    debugger.clear();
    EXPECT_FALSE(debugger.hookInstalled());
}

TEST_F(Debugging, TheLineHookRunsOnlyWhileAFunctionOfAFileWithBreakpointsIsActive) {
    const std::string a = "return function(f)\n  local inA = (select(2, debug.gethook()))\n  return inA, f()\nend";
    const std::string b = "return function()\n  local x = 1\n  return (select(2, debug.gethook()))\nend";
    // Files with probes, and precompiled ones (none: the call hook watches for a's functions then).
    struct Case {
        bool precompiled;
        const char* hookInBAlone;
    };
    for (const Case& c : {Case{false, ""}, Case{true, "c"}}) {
        SCOPED_TRACE(c.precompiled ? "precompiled" : "probed");
        const std::string suffix = c.precompiled ? "2" : "1";
        files["a" + suffix] = c.precompiled ? precompiled(a, "@a" + suffix) : a;
        files["b" + suffix] = c.precompiled ? precompiled(b, "@b" + suffix) : b;
        run("A, B = require('a" + suffix + "'), require('b" + suffix + "')");
        debugger.setBreakpoints("/game/lua/a" + suffix + ".lua", {Breakpoint{0, 3}}); // no listener: no stop
        // b called from a: a is active below it (b returns into a without an event), so lines stay hooked.
        const core::Values fromA = run("return A(B)");
        ASSERT_EQ(fromA.size(), 2u);
        EXPECT_NE(fromA[0].asText().find('l'), std::string::npos) << fromA[0].asText();
        EXPECT_NE(fromA[1].asText().find('l'), std::string::npos) << fromA[1].asText();
        // b on its own: after its first line no line hook is left.
        const core::Values alone = run("return B()");
        ASSERT_EQ(alone.size(), 1u);
        EXPECT_EQ(alone[0].asText(), c.hookInBAlone);
        debugger.setBreakpoints("/game/lua/a" + suffix + ".lua", {});
    }
}

TEST_F(Debugging, ABreakpointStopsWhereItsConditionHoldsAndLogPointsOnlyLog) {
    Recorder r(debugger);
    r.probe_ = "i * 10";
    debugger.setBreakpoints("/game/lua/loop.lua", {Breakpoint{0, 3, "i == 4", ""}, Breakpoint{0, 4, "", "at {i}"}});
    files["loop"] =
        "return function()\n  for i = 1, 5 do\n    local twice = i * 2\n    local again = twice\n  end\nend";
    run("require('loop')()");
    ASSERT_EQ(r.verifiedPaths.size(), 2u); // loaded after the breakpoints were set
    ASSERT_EQ(r.stops.size(), 1u);
    EXPECT_EQ(r.stops[0].reason, StopReason::Breakpoint);
    EXPECT_EQ(r.stops[0].line, 3);
    EXPECT_EQ(r.stops[0].probe, "40");
    EXPECT_EQ(r.outputs, (std::vector<std::string>{"at 1\n", "at 2\n", "at 3\n", "at 4\n", "at 5\n"}));
}

TEST_F(Debugging, AnUncaughtErrorStopsAtTheRaisingLineWhenAsked) {
    Recorder r(debugger);
    files["bad"] = "return function()\n  local n = 1\n  error('broken ' .. n)\nend";
    run("Bad = require('bad')");
    EXPECT_THROW(run("Bad()"), std::exception);
    EXPECT_TRUE(r.stops.empty());
    debugger.setStopOnErrors(true);
    r.probe_ = "n";
    EXPECT_THROW(run("Bad()"), std::exception);
    ASSERT_EQ(r.stops.size(), 1u);
    EXPECT_EQ(r.stops[0].reason, StopReason::Exception);
    EXPECT_EQ(r.stops[0].line, 3);
    EXPECT_EQ(r.stops[0].probe, "1");
    EXPECT_NE(r.stops[0].text.find("broken 1"), std::string::npos) << r.stops[0].text;
    // An error a script catches itself is not a stop.
    run("pcall(Bad)");
    EXPECT_EQ(r.stops.size(), 1u);
}

TEST_F(Debugging, AnErrorInACoroutineStopsAtItsLineInTheCoroutine) {
    Recorder r(debugger);
    debugger.setStopOnErrors(true);
    r.probe_ = "inside";
    // What the scheduler's resume does: a failed coroutine's error is raised again by its resumer.
    files["cr"] = "return function()\n  local co = coroutine.create(function()\n    local inside = 5\n"
                  "    error('deep')\n  end)\n  local ok, msg = coroutine.resume(co)\n"
                  "  if not ok then error(debug.traceback(co, msg), 0) end\nend";
    run("Cr = require('cr')");
    EXPECT_THROW(run("Cr()"), std::exception);
    ASSERT_EQ(r.stops.size(), 1u);
    EXPECT_EQ(r.stops[0].line, 4);
    EXPECT_EQ(r.stops[0].probe, "5");
    EXPECT_EQ(r.stops[0].text, "cr:4: deep");
}

TEST_F(Debugging, AProbedCoroutineResumedLaterStillStopsAfterItsYield) {
    Recorder r(debugger);
    debugger.setBreakpoints("/game/lua/co.lua", {Breakpoint{0, 3}});
    files["co"] = "return function()\n  coroutine.yield()\n  local after = 1\nend";
    run("Co = coroutine.create(require('co')); coroutine.resume(Co)");
    EXPECT_TRUE(r.stops.empty());
    run("local x = 0; for i = 1, 100 do x = x + i end"); // code elsewhere in between: the line hook goes
    run("coroutine.resume(Co)");
    ASSERT_EQ(r.stops.size(), 1u);
    EXPECT_EQ(r.stops[0].line, 3);
}

TEST_F(Debugging, OnlyTheProbedFunctionWithABreakpointRunsUnderTheLineHook) {
    Recorder r(debugger);
    debugger.setBreakpoints("/game/lua/two.lua", {Breakpoint{0, 3}});
    files["two"] = "function F()\n  local a = 1\n  return a\nend\nfunction G()\n  local b = 2\n  return b\nend";
    run("require('two')");
    run("G()");
    EXPECT_FALSE(debugger.hookInstalled()); // G has no breakpoint: after its first line, no hook at all
    EXPECT_TRUE(jitOn());
    run("F()");
    ASSERT_EQ(r.stops.size(), 1u);
    EXPECT_EQ(r.stops[0].line, 3);
}

TEST_F(Debugging, ABreakpointSetAfterItsFileLoadedArmsOnlyItsFunctionAndKeepsTheJit) {
    Recorder r(debugger);
    files["two"] = "function F()\n  local a = 1\n  return a\nend\nfunction G()\n  local b = 2\n  return b\nend";
    run("require('two'); F(); G()");
    r.probe_ = "a";
    debugger.setBreakpoints("/game/lua/two.lua", {Breakpoint{0, 3}});
    EXPECT_TRUE(jitOn()); // the file has probes: no call hook watch, no JIT off
    run("for i = 1, 200 do G() end");
    EXPECT_FALSE(debugger.hookInstalled()); // G has no breakpoint: after its first line, no hook at all
    EXPECT_TRUE(jitOn());
    run("F()");
    ASSERT_EQ(r.stops.size(), 1u);
    EXPECT_EQ(r.stops[0].line, 3);
    EXPECT_EQ(r.stops[0].probe, "1");
    EXPECT_TRUE(jitOn());
    // Moved into G (whose probe had disarmed itself): F runs free, G stops.
    r.probe_ = "b";
    debugger.setBreakpoints("/game/lua/two.lua", {Breakpoint{0, 7}});
    run("F()");
    EXPECT_FALSE(debugger.hookInstalled());
    EXPECT_EQ(r.stops.size(), 1u);
    run("G()");
    ASSERT_EQ(r.stops.size(), 2u);
    EXPECT_EQ(r.stops[1].line, 7);
    EXPECT_EQ(r.stops[1].probe, "2");
    EXPECT_TRUE(jitOn());
    debugger.setBreakpoints("/game/lua/two.lua", {});
    run("G()");
    EXPECT_EQ(r.stops.size(), 2u);
    EXPECT_FALSE(debugger.hookInstalled());
}

TEST_F(Debugging, AFileTheProbesWouldPushPastACompilerLimitLoadsAsItIsAndStillStops) {
    // A function using 120 upvalues, LuaJIT's most: the probe's table would be its 121st.
    std::string names, values, sum;
    for (int i = 1; i <= 120; ++i) {
        names += (i > 1 ? ", v" : "v") + std::to_string(i);
        values += (i > 1 ? ", " : "") + std::to_string(i);
        sum += (i > 1 ? " + v" : "v") + std::to_string(i);
    }
    files["wide"] = "local " + names + " = " + values + "\nreturn function()\n  local total = " + sum +
                    "\n  return total\nend";
    Recorder r(debugger);
    r.probe_ = "total";
    run("Wide = require('wide')");
    EXPECT_EQ(eval("Wide()").asNumber(), 7260);
    debugger.setBreakpoints("/game/lua/wide.lua", {Breakpoint{0, 4}}); // no probes: the call hook watches
    run("Wide()");
    ASSERT_EQ(r.stops.size(), 1u);
    EXPECT_EQ(r.stops[0].line, 4);
    EXPECT_EQ(r.stops[0].probe, "7260");
}

TEST(EntryProbing, ProbesEveryFunctionAndKeepsLinesStringsAndComments) {
    const std::string source = "local s = 'function() end' -- function x()\n"
                               "--[[ function y() ]] local t = [==[function]==]\n"
                               "function M.a(x, y)\n  return function(...) return x end\nend\n"
                               "local b = function --[[ c ]] (z) return z end\n"
                               "error('line ' .. 7)\n";
    int functions = 0;
    const auto probed = bridge::debug::EntryProbes::add(source, 7, &functions);
    ASSERT_TRUE(probed);
    std::size_t calls = 0;
    for (std::size_t at = probed->find("__hearth_probe(7, "); at != std::string::npos;
         at = probed->find("__hearth_probe(7, ", at + 1))
        ++calls;
    EXPECT_EQ(calls, 4u) << *probed; // the chunk, M.a, the function inside it, b
    EXPECT_EQ(functions, 3);
    EXPECT_NE(probed->find("'function() end' -- function x()\n--[[ function y() ]] local t = [==[function]==]"),
              std::string::npos);
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // The chunk's flags: the chunk and M.a armed, whose probes call the table with (7, n); the function inside M.a
    // and b not, whose probes call nothing.
    ASSERT_EQ(luaL_dostring(L, "Calls = {}\n"
                               "local flags = setmetatable({ [0] = true, true, false, false }, { __call ="
                               " function(t, chunk, n) Calls[#Calls + 1] = chunk .. ':' .. n end })\n"
                               "__hearth_probes = { [7] = flags }; M = {}"),
              0);
    ASSERT_EQ(luaL_loadbuffer(L, probed->data(), probed->size(), "=probed"), 0) << lua_tostring(L, -1);
    ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "probed:7: line 7");
    ASSERT_EQ(luaL_dostring(L, "M.a(1, 2)(); return table.concat(Calls, ' ')"), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "7:0 7:1");
    lua_close(L);
    EXPECT_FALSE(bridge::debug::EntryProbes::add("\033LJ bytecode", 7));
    // Each probe numbers its function, in the order they start.
    EXPECT_NE(probed->find("function M.a(x, y) if __hearth_probe[1] then __hearth_probe(7, 1) end;"),
              std::string::npos)
        << *probed;
    EXPECT_NE(probed->find("return function(...) if __hearth_probe[2] then __hearth_probe(7, 2) end;"),
              std::string::npos)
        << *probed;
}

TEST(SourceMapping, ChunkNamesMapToTheGameSourceFiles) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("hearth-sourcemap-" + std::to_string(::getpid()));
    fs::create_directories(root / "lua" / "ui");
    std::ofstream(root / "lua" / "ui" / "Panel.lua") << "return {}";
    std::ofstream(root / "lua" / "Main.lua") << "";
    const SourceMap map((root / "lua").string());
    const std::string panel = fs::weakly_canonical(root / "lua" / "ui" / "Panel.lua").string();
    struct Case {
        const char* chunk;
        std::string path;
    };
    for (const Case& c : {Case{"@ui/Panel", panel}, Case{"@ui/panel.lua", panel}, Case{"@Panel", panel},
                          Case{"@Main.lua", fs::weakly_canonical(root / "lua" / "Main.lua").string()},
                          Case{"@bridge/start", "bridge/start"}, Case{"=LuaCoroutine", ""}})
        EXPECT_EQ(map.pathOf(c.chunk), c.path) << c.chunk;

    const std::string key = map.pathKey(panel);
    EXPECT_EQ(key, "ui/panel");
    EXPECT_TRUE(SourceMap::matches(SourceMap::chunkKey("@ui/Panel"), key));
    EXPECT_TRUE(SourceMap::matches(SourceMap::chunkKey("@panel"), key));
    EXPECT_FALSE(SourceMap::matches(SourceMap::chunkKey("@other/panel"), key));
    EXPECT_FALSE(SourceMap::matches(SourceMap::chunkKey("=panel"), key));
    // A path outside the root: the part after its last lua/ folder (a package's game opened in the editor).
    EXPECT_EQ(map.pathKey("/elsewhere/game/lua/ui/Panel.lua"), "ui/panel");
    fs::remove_all(root);
}

} // namespace
