// The costs of crossing the bridge, each next to the hand-written Lua C API code doing the same work, measured
// in the same run and printed as ratios:
//   - a held function handle (2 numbers in, 1 out) through its typed call vs a raw registry reference +
//     lua_pcall (goal <= 1.1x); also inside a batch that keeps the traceback handler in a stack slot, and
//     through the generic call that returns an array of values
//   - call<double>("add", 2 numbers) of a global by name vs lua_getglobal + lua_pcall         (goal <= 1.3x);
//     also by an interned LuaName, and through callFunction, which returns an array of values
//   - a bound instance method called from a Lua loop vs a hand-written type-checked userdata
//     method doing the same work                                                               (goal <= 1.25x)
//   - a bound static function vs a plain lua_CFunction                                         (goal <= 1.2x)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include <lua.hpp>

#include "bridge/ClassBinder.h"
#include "bridge/LuaFunction.h"
#include "bridge/LuaState.h"
#include "bridge/ProtectedCall.h"
#include "bridge/TypedCalls.h"
#include "core/ClassBuilder.h"

using namespace hearth;

namespace {

// The bound class and the hand-written userdata both end in this Add, so a difference between
// their loops comes from the crossing and not from the arithmetic. With x = 2 and y = 3, Add(1, 2)
// gives 2 * 1 + 3 * 2 = 8.
class BenchPoint : public core::Object {
public:
    double x = 2, y = 3;
    double Add(double a, double b) { return x * a + y * b; }
};

struct BenchUtil {
    static double Sum(double a, double b) { return a + b; }
};

// The names given here are looked up again as strings, by find() in Fixture and as globals in the
// loop scripts, so a rename has to be made in all three places.
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<BenchPoint>(r, "BenchPoint").constructor<>().method("Add", &BenchPoint::Add);
    core::ClassBuilder<BenchUtil>(r, "BenchUtil").staticMethod("Sum", &BenchUtil::Sum);
});

// The hand-written counterparts: a userdata with a metatable of methods, checked with luaL_checkudata.
struct RawPoint {
    BenchPoint point;
};

// Argument 1 is the receiver that p:Add(...) passes implicitly. luaL_checkudata and
// luaL_checknumber raise a Lua error on a wrong type instead of returning, so the lines after them
// can rely on valid values.
int rawPointAdd(lua_State* L) {
    auto* p = static_cast<RawPoint*>(luaL_checkudata(L, 1, "RawPoint"));
    const double a = luaL_checknumber(L, 2), b = luaL_checknumber(L, 3);
    lua_pushnumber(L, p->point.Add(a, b));
    return 1;
}

// lua_newuserdata returns raw memory, hence the placement new to run the member initializers. The
// "RawPoint" metatable must already be registered, as Fixture does: otherwise luaL_getmetatable
// pushes nil and the userdata has no Add.
int rawPointNew(lua_State* L) {
    new (lua_newuserdata(L, sizeof(RawPoint))) RawPoint;
    luaL_getmetatable(L, "RawPoint");
    lua_setmetatable(L, -2);
    return 1;
}

int rawSum(lua_State* L) {
    lua_pushnumber(L, BenchUtil::Sum(luaL_checknumber(L, 1), luaL_checknumber(L, 2)));
    return 1;
}

constexpr int kLoop = 1000; // calls per benchmark iteration for the script -> host loops

// Member order matters: L is initialized from lua, and add, declared after lua, is destroyed
// before the state it refers to.
struct Fixture {
    bridge::LuaState lua;
    lua_State* L = lua.handle();
    int addRef = LUA_NOREF;
    core::CallableRef add;
    int loops[4] = {LUA_NOREF, LUA_NOREF, LUA_NOREF, LUA_NOREF};

    Fixture() {
        bridge::exposeClass(L, *core::TypeRegistry::instance().find("BenchPoint"));
        bridge::exposeClass(L, *core::TypeRegistry::instance().find("BenchUtil"));
        luaL_newmetatable(L, "RawPoint");
        lua_newtable(L);
        lua_pushcfunction(L, rawPointAdd);
        // The two setfield calls write to different tables although both use index -2: the first
        // pops the C function into the method table, the second pops that method table into the
        // metatable as __index. Only the metatable is left for the lua_pop.
        lua_setfield(L, -2, "Add");
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
        lua_register(L, "RawPointNew", rawPointNew);
        lua_newtable(L);
        lua_pushcfunction(L, rawSum);
        lua_setfield(L, -2, "Sum");
        lua_setglobal(L, "RawUtil");

        lua.doString("function add(a, b) return a + b end");
        lua_getglobal(L, "add");
        // luaL_ref pops the function and returns its registry key, so the raw benchmarks fetch it
        // by integer with no name lookup. The bridge handle below is taken from the same global,
        // so both sides call the same Lua function.
        addRef = luaL_ref(L, LUA_REGISTRYINDEX);
        add = lua.getFunction("add");

        // Each chunk does its setup once and returns the loop as a closure, which keeps the
        // creation of the point out of the timed part. The positions are fixed: 0 bound method, 1
        // userdata method, 2 bound static, 3 plain C function, and runLoop is called with these
        // indices.
        const char* bodies[4] = {
            "local p = BenchPoint.New() return function(n) local s = 0 for i = 1, n do s = s + p:Add(i, 2) end return s end",
            "local p = RawPointNew() return function(n) local s = 0 for i = 1, n do s = s + p:Add(i, 2) end return s end",
            "local Sum = BenchUtil.Sum return function(n) local s = 0 for i = 1, n do s = s + BenchUtil.Sum(i, 2) end return s end",
            "return function(n) local s = 0 for i = 1, n do s = s + RawUtil.Sum(i, 2) end return s end",
        };
        for (int i = 0; i < 4; ++i) {
            // Loading pushes the chunk, calling it replaces it with the returned loop function,
            // and luaL_ref pops that, so the stack is level after each pass.
            luaL_loadstring(L, bodies[i]);
            lua_call(L, 0, 1);
            loops[i] = luaL_ref(L, LUA_REGISTRYINDEX);
        }
    }

    // lua_pcall leaves exactly one value, the sum or an error message, so one pop balances the
    // stack either way. An error is printed and the benchmark goes on. Loops 0 and 1 return the
    // sum of 2i + 6 for i = 1 to 1000, which is 1,007,000; loops 2 and 3 the sum of i + 2, which
    // is 502,500.
    void runLoop(int which) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, loops[which]);
        lua_pushnumber(L, kLoop);
        if (lua_pcall(L, 1, 1, 0) != 0) std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
};

// Built on the first call and shared by all benchmarks of the program, so each one must leave the
// Lua stack as it found it.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// The argument array is built once outside the loop; the time covers the call and the array of
// results it returns.
void HandleCall(benchmark::State& state) {
    Fixture& f = fixture();
    const core::Values args{core::Value(1.0), core::Value(2.0)};
    for (auto _ : state) benchmark::DoNotOptimize(f.add->call(args.data(), args.size()));
}

void HandleCallTyped(benchmark::State& state) {
    // The cast is unchecked: it relies on the handle from getFunction being a LuaFunction, the
    // type that offers the typed call.
    auto& fn = static_cast<bridge::LuaFunction&>(*fixture().add);
    for (auto _ : state) benchmark::DoNotOptimize(fn.call<double>(1.0, 2.0));
}

void HandleCallTypedInBatch(benchmark::State& state) {
    Fixture& f = fixture();
    auto& fn = static_cast<bridge::LuaFunction&>(*f.add);
    // Must stay in scope for the whole loop, since the calls below are meant to find the handler
    // already in its slot.
    bridge::HandlerSlot batch(f.lua.runtime());
    for (auto _ : state) benchmark::DoNotOptimize(fn.call<double>(1.0, 2.0));
}

void RawRefPcall(benchmark::State& state) {
    Fixture& f = fixture();
    lua_State* L = f.L;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.addRef);
        lua_pushnumber(L, 1.0);
        lua_pushnumber(L, 2.0);
        // Consumes the function and both arguments and leaves one value, here 3, which the pop
        // removes. The status is not looked at because adding two numbers does not raise an error.
        lua_pcall(L, 2, 1, 0);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
}

// Where a handle call's time goes: the raw call again with the parts every host -> script call must add,
// a traceback handler, and results handed back as an array of values.
int traceback(lua_State* L) {
    // Level 1 starts the trace at the function that raised the error, leaving out this handler,
    // which is level 0.
    luaL_traceback(L, L, lua_tostring(L, 1), 1);
    return 1;
}

void RawRefPcallWithTraceback(benchmark::State& state) {
    Fixture& f = fixture();
    lua_State* L = f.L;
    lua_pushcfunction(L, traceback);
    const int handler = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, handler);
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.addRef);
        lua_pushnumber(L, 1.0);
        lua_pushnumber(L, 2.0);
        // With handler, add, 1 and 2 pushed, the handler sits at -4. lua_pcall removes the
        // function and arguments but not the handler, so two values are popped. The handler itself
        // never runs here; what is measured is pushing it and passing it along.
        lua_pcall(L, 2, 1, -4);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 2);
    }
}

void RawRefPcallWithTracebackIntoValues(benchmark::State& state) {
    Fixture& f = fixture();
    lua_State* L = f.L;
    lua_pushcfunction(L, traceback);
    const int handler = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, handler);
        lua_rawgeti(L, LUA_REGISTRYINDEX, f.addRef);
        lua_pushnumber(L, 1.0);
        lua_pushnumber(L, 2.0);
        // LUA_MULTRET keeps every result, yet add returns just one, so reading -1 and popping two
        // (result and handler) stays correct. A function with more results would need a different
        // count.
        lua_pcall(L, 2, LUA_MULTRET, -4);
        // Created and destroyed inside the iteration so that the cost of the result array is part
        // of the time.
        core::Values out;
        out.reserve(1);
        out.emplace_back(lua_tonumber(L, -1));
        benchmark::DoNotOptimize(out);
        lua_pop(L, 2);
    }
}

void CallFunctionByName(benchmark::State& state) {
    Fixture& f = fixture();
    const core::Values args{core::Value(1.0), core::Value(2.0)};
    for (auto _ : state) benchmark::DoNotOptimize(f.lua.callFunction("add", args));
}

void CallFunctionByNameTyped(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(f.lua.call<double>("add", 1.0, 2.0));
}

void CallFunctionByKey(benchmark::State& state) {
    Fixture& f = fixture();
    // Made once, before the timed loop, so the iterations measure only calls with a ready key.
    static const bridge::LuaName add("add");
    for (auto _ : state) benchmark::DoNotOptimize(f.lua.call<double>(add, 1.0, 2.0));
}

void RawGetGlobalPcall(benchmark::State& state) {
    Fixture& f = fixture();
    lua_State* L = f.L;
    for (auto _ : state) {
        // The global is looked up in every iteration, unlike in RawRefPcall, because this is the
        // baseline for the calls by name.
        lua_getglobal(L, "add");
        lua_pushnumber(L, 1.0);
        lua_pushnumber(L, 2.0);
        lua_pcall(L, 2, 1, 0);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
}

void BoundMethodLoop(benchmark::State& state) {
    for (auto _ : state) fixture().runLoop(0);
    // One iteration is kLoop calls from Lua, so the reported time is for 1000 calls; the item
    // count gives the rate per call, and main divides the time itself.
    state.SetItemsProcessed(state.iterations() * kLoop);
}
void RawUserdataMethodLoop(benchmark::State& state) {
    for (auto _ : state) fixture().runLoop(1);
    state.SetItemsProcessed(state.iterations() * kLoop);
}
void BoundStaticLoop(benchmark::State& state) {
    for (auto _ : state) fixture().runLoop(2);
    state.SetItemsProcessed(state.iterations() * kLoop);
}
void RawCFunctionLoop(benchmark::State& state) {
    for (auto _ : state) fixture().runLoop(3);
    state.SetItemsProcessed(state.iterations() * kLoop);
}

// Each benchmark is registered under its function's name, and main finds the times by these same
// strings.
BENCHMARK(HandleCall);
BENCHMARK(HandleCallTyped);
BENCHMARK(HandleCallTypedInBatch);
BENCHMARK(RawRefPcall);
BENCHMARK(RawRefPcallWithTraceback);
BENCHMARK(RawRefPcallWithTracebackIntoValues);
BENCHMARK(CallFunctionByName);
BENCHMARK(CallFunctionByNameTyped);
BENCHMARK(CallFunctionByKey);
BENCHMARK(RawGetGlobalPcall);
BENCHMARK(BoundMethodLoop);
BENCHMARK(RawUserdataMethodLoop);
BENCHMARK(BoundStaticLoop);
BENCHMARK(RawCFunctionLoop);

// Keeps each run's time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // A plain run stores its time under the benchmark's name, and a median row that comes later
    // replaces it, so with repetitions the ratios rest on the median. Other aggregates, such as
    // mean and stddev, match neither branch. The base class is still called because it prints the
    // usual table.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.aggregate_name.empty())
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
            else if (r.aggregate_name == "median")
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    struct Pair {
        const char* what;
        const char* ours;
        const char* raw;
        int perIteration;
        double goal;
    };
    // A name that matches no registered benchmark drops its row without a message, so these
    // strings must follow any rename.
    const Pair pairs[] = {
        {"held function handle call<double>(2 numbers) vs registry ref + lua_pcall", "HandleCallTyped", "RawRefPcall", 1, 1.1},
        {"call<double>(\"add\", 2 numbers) by name vs lua_getglobal + lua_pcall", "CallFunctionByNameTyped",
         "RawGetGlobalPcall", 1, 1.3},
        {"bound instance method from a Lua loop vs hand-written userdata method", "BoundMethodLoop", "RawUserdataMethodLoop",
         kLoop, 1.25},
        {"bound static function from a Lua loop vs plain lua_CFunction", "BoundStaticLoop", "RawCFunctionLoop", kLoop, 1.2},
    };
    // Not goals: how much of a handle call the traceback handler and the result array take by themselves.
    const Pair parts[] = {
        {"held function handle call<double> in a batch (handler in a stack slot) vs raw call", "HandleCallTypedInBatch",
         "RawRefPcall", 1, 0},
        {"held function handle call returning an array of values vs raw call", "HandleCall", "RawRefPcall", 1, 0},
        {"raw call + traceback handler vs raw call", "RawRefPcallWithTraceback", "RawRefPcall", 1, 0},
        {"held function handle call<double> vs raw call + traceback handler (the same work)", "HandleCallTyped",
         "RawRefPcallWithTraceback", 1, 0},
        {"callFunction(\"add\", {2 numbers}) (an array of results) vs lua_getglobal + lua_pcall", "CallFunctionByName",
         "RawGetGlobalPcall", 1, 0},
        {"call<double>(LuaName add, 2 numbers) (interned name) vs lua_getglobal + lua_pcall", "CallFunctionByKey",
         "RawGetGlobalPcall", 1, 0},
        {"raw call + traceback handler + results as values vs raw call", "RawRefPcallWithTracebackIntoValues",
         "RawRefPcall", 1, 0},
        {"held function handle call vs raw call + traceback handler + results as values", "HandleCall",
         "RawRefPcallWithTracebackIntoValues", 1, 0},
    };
    std::printf("\n%-78s %10s %10s %7s %6s\n", "comparison (time per call)", "bridge ns", "raw ns", "ratio", "goal");
    for (const Pair& p : pairs) {
        // A benchmark filtered out on the command line has no time. Without this check operator[]
        // would insert 0 and the ratio would be meaningless.
        if (!reporter.times.count(p.ours) || !reporter.times.count(p.raw)) continue;
        // Loop benchmarks are brought down to one call: 25,000 ns against 20,000 ns per iteration
        // prints as 25.0 and 20.0, a ratio of 1.25, which still meets a goal of 1.25. The verdict
        // is only printed; the exit status stays 0 on a miss.
        const double ours = reporter.times[p.ours] / p.perIteration, raw = reporter.times[p.raw] / p.perIteration;
        std::printf("%-78s %10.1f %10.1f %6.2fx %5.2fx %s\n", p.what, ours, raw, ours / raw, p.goal,
                    ours / raw <= p.goal ? "met" : "MISSED");
    }
    std::printf("\nparts of a call (for reading the figures above)\n");
    for (const Pair& p : parts) {
        if (!reporter.times.count(p.ours) || !reporter.times.count(p.raw)) continue;
        // No division here, as every row in parts has perIteration 1; a loop benchmark added to it
        // would print the time of a whole iteration.
        const double ours = reporter.times[p.ours], raw = reporter.times[p.raw];
        std::printf("%-78s %10.1f %10.1f %6.2fx\n", p.what, ours, raw, ours / raw);
    }
    benchmark::Shutdown();
    return 0;
}
