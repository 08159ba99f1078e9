// ByteBuffer from scripts: writing 1,000 mixed values and reading them back, through the bridge as game
// scripts call it, per value and per call, against
//   - the bare cost of a script -> host call (a bound method taking one number and doing nothing), and
//   - a pure-Lua encoder and decoder of the same values (LuaJIT's bit library and string.char/byte).
#include <benchmark/benchmark.h>

#include <cstdio>

#include <lua.hpp>

#include "bridge/ClassBinder.h"
#include "bridge/LuaState.h"
#include "core/ClassBuilder.h"

using namespace hearth;

namespace {

// Compares the per-value cost of moving numbers and strings through three sets of Lua functions
// that share one Lua state. Classes are registered during static initialization; the first
// benchmark to ask for the fixture exposes them to Lua and loads the script, which leaves three
// global functions behind. Each benchmark then calls one of those by name with a value count, and
// gets back a number that keeps the work observable. Timings are turned into a cost per value by
// one shared helper, so the three results can be read side by side.
class BenchNop : public core::Object {
public:
    void Nop(double) {}
};

// The name given here is the key that Fixture looks up and the global the script uses in
// BenchNop.New(), so the three must stay the same.
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<BenchNop>(r, "BenchNop").constructor<>().method("Nop", &BenchNop::Nop);
});

// Passed to Lua as n and also used as the divisor in report, so both must use this constant. 1,000
// is a multiple of 8, which gives each of the eight kinds exactly 125 values.
constexpr int kValues = 1000;

// The same 1,000 values each way: eight kinds in turn (int, string, double, short, bool, byte, float, long).
const char* kScripts = R"LUA(
local names = {}
for i = 1, 16 do names[i] = "player_" .. i end

function viaByteBuffer(n)
    local w = ByteBuffer.New()
    for i = 1, n do
        local k = i % 8
        if k == 0 then w:WriteInt(i)
        elseif k == 1 then w:WriteString(names[i % 16 + 1])
        elseif k == 2 then w:WriteDouble(i * 0.5)
        elseif k == 3 then w:WriteShort(i)
        elseif k == 4 then w:WriteBool(true)
        elseif k == 5 then w:WriteByte(i % 256)
        elseif k == 6 then w:WriteFloat(1.5)
        else w:WriteLong(i * 1000003) end
    end
    local r = ByteBuffer.New(w:ToLuaBytes())
    local sum = 0
    for i = 1, n do
        local k = i % 8
        if k == 0 then sum = sum + r:ReadInt()
        elseif k == 1 then sum = sum + #r:ReadString()
        elseif k == 2 then sum = sum + r:ReadDouble()
        elseif k == 3 then sum = sum + r:ReadShort()
        elseif k == 4 then if r:ReadBool() then sum = sum + 1 end
        elseif k == 5 then sum = sum + r:ReadByte()
        elseif k == 6 then sum = sum + r:ReadFloat()
        else sum = sum + r:ReadLong() end
    end
    return sum
end

-- The same loops and branches with a bare call in place of each write and read: what is left of the
-- difference is the byte buffer's own work.
local nop = BenchNop.New()
function bareCalls(n)
    for pass = 1, 2 do
        for i = 1, n do
            local k = i % 8
            if k == 0 then nop:Nop(i)
            elseif k == 1 then nop:Nop(i)
            elseif k == 2 then nop:Nop(i)
            elseif k == 3 then nop:Nop(i)
            elseif k == 4 then nop:Nop(i)
            elseif k == 5 then nop:Nop(i)
            elseif k == 6 then nop:Nop(i)
            else nop:Nop(i) end
        end
    end
    return n
end

-- The pure-Lua encoder and decoder of the same little-endian layout.
local bit = require("bit")
local band, rshift, lshift, char, byte = bit.band, bit.rshift, bit.lshift, string.char, string.byte
local floor, frexp, ldexp, concat = math.floor, math.frexp, math.ldexp, table.concat
local function u32(t, v) t[#t + 1] = char(band(v, 255), band(rshift(v, 8), 255), band(rshift(v, 16), 255), band(rshift(v, 24), 255)) end
local function f64(t, x)
    local sign = 0
    if x < 0 then sign = 0x80000000; x = -x end
    local hi, lo = 0, 0
    if x ~= 0 then
        local m, e = frexp(x)          -- x = m * 2^e, 0.5 <= m < 1
        m = m * 2 - 1; e = e - 1 + 1023
        local mant = m * 2 ^ 52
        hi = sign + e * 0x100000 + floor(mant / 2 ^ 32)
        lo = mant % 2 ^ 32
    end
    u32(t, lo); u32(t, hi)
end
local function f32(t, x)
    local m, e = frexp(x)
    local bits = (e - 1 + 127) * 0x800000 + floor((m * 2 - 1) * 2 ^ 23)
    u32(t, bits)
end
local function rd32(s, p) local a, b, c, d = byte(s, p, p + 3); return a + b * 256 + c * 65536 + d * 16777216, p + 4 end
local function rdf64(s, p)
    local lo, hi; lo, p = rd32(s, p); hi, p = rd32(s, p)
    if hi == 0 and lo == 0 then return 0, p end
    local sign = hi >= 0x80000000 and -1 or 1
    if sign < 0 then hi = hi - 0x80000000 end
    local e = floor(hi / 0x100000)
    local mant = (hi % 0x100000) * 2 ^ 32 + lo
    return sign * ldexp(1 + mant / 2 ^ 52, e - 1023), p
end
local function rdf32(s, p)
    local v; v, p = rd32(s, p)
    local e = floor(v / 0x800000) % 256
    return ldexp(1 + (v % 0x800000) / 2 ^ 23, e - 127), p
end

function viaPureLua(n)
    local t = {}
    for i = 1, n do
        local k = i % 8
        if k == 0 then u32(t, i)
        elseif k == 1 then local s = names[i % 16 + 1]; t[#t + 1] = char(#s); t[#t + 1] = s
        elseif k == 2 then f64(t, i * 0.5)
        elseif k == 3 then t[#t + 1] = char(band(i, 255), band(rshift(i, 8), 255))
        elseif k == 4 then t[#t + 1] = char(1)
        elseif k == 5 then t[#t + 1] = char(i % 256)
        elseif k == 6 then f32(t, 1.5)
        else local v = i * 1000003; u32(t, v % 2 ^ 32); u32(t, floor(v / 2 ^ 32)) end
    end
    local s, p, sum = concat(t), 1, 0
    for i = 1, n do
        local k = i % 8
        if k == 0 then local v; v, p = rd32(s, p); sum = sum + v
        elseif k == 1 then local len = byte(s, p); sum = sum + #s:sub(p + 1, p + len); p = p + 1 + len
        elseif k == 2 then local v; v, p = rdf64(s, p); sum = sum + v
        elseif k == 3 then sum = sum + byte(s, p) + byte(s, p + 1) * 256; p = p + 2
        elseif k == 4 then if byte(s, p) ~= 0 then sum = sum + 1 end; p = p + 1
        elseif k == 5 then sum = sum + byte(s, p); p = p + 1
        elseif k == 6 then local v; v, p = rdf32(s, p); sum = sum + v
        else local lo, hi; lo, p = rd32(s, p); hi, p = rd32(s, p); sum = sum + lo + hi * 2 ^ 32 end
    end
    return sum
end
)LUA";

// Owns the Lua state and its loaded script. Member order matters: lua is declared before L because
// L's initializer calls lua.handle().
struct Fixture {
    bridge::LuaState lua;
    lua_State* L = lua.handle();
    Fixture() {
        // Classes must be exposed before the script is loaded, since its top level already runs
        // BenchNop.New(). The result of find is dereferenced at once, so both names have to be
        // registered by then.
        for (const char* name : {"ByteBuffer", "BenchNop"}) bridge::exposeClass(L, *core::TypeRegistry::instance().find(name));
        // Loading defines viaByteBuffer, bareCalls and viaPureLua as globals, which run finds by
        // name. The names table and the nop object are locals that those functions keep as
        // upvalues, so building them is not timed.
        lua.doString(kScripts);
    }
    // Calls the global Lua function fn with n and returns its single numeric result. The Lua stack
    // is left as it was found, which lets a benchmark call this any number of times.
    double run(const char* fn, int n) {
        lua_getglobal(L, fn);
        lua_pushnumber(L, n);
        // One argument, one result, no message handler. lua_pcall removes the function and its
        // argument, then leaves either the result or the error message on top; an error prints
        // that message and ends the whole program.
        if (lua_pcall(L, 1, 1, 0) != 0) {
            std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
            std::abort();
        }
        const double r = lua_tonumber(L, -1);
        // Popped only after the number has been copied out. Without this, each iteration would
        // leave one more value on the Lua stack.
        lua_pop(L, 1);
        return r;
    }
};

// Built on the first call and then shared. The benchmarks call it before their timing loops, so
// class exposure and script loading stay out of the figures.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// perIteration is the number of values one iteration handles, not the number of calls it makes.
void report(benchmark::State& state, double perIteration) {
    // kIsRate divides the total number of values by the measured time, and kInvert flips that into
    // seconds per value. For example, 1,000 iterations of 1,000 values in 0.2 s give 0.2 /
    // 1,000,000 s, or 200 ns.
    state.counters["ns_per_value"] = benchmark::Counter(static_cast<double>(state.iterations()) * perIteration,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 1,000 values written and read: 2,000 calls, and the two buffers.
void ByteBufferWriteRead(benchmark::State& state) {
    Fixture& f = fixture();
    // An untimed check that both paths return the same sum; it does not compare their bytes. With
    // n = 16 each kind occurs twice: the longs add 22 * 1000003 = 22000066 and the other kinds 84,
    // so viaPureLua returns 22000150. Every value is exactly representable as a double, so
    // comparing with != needs no tolerance.
    if (f.run("viaByteBuffer", 16) != f.run("viaPureLua", 16)) {
        state.SkipWithError("the two encoders disagree");
        // SkipWithError only marks the run as failed; this return is what leaves the function.
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(f.run("viaByteBuffer", kValues));
    report(state, kValues);
}

// 2,000 bare calls in the same loops: the cost of the calls a value's write and read make, with nothing done.
void BareCallsTwoPerValue(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(f.run("bareCalls", kValues));
    // Divided by values rather than calls, because bareCalls makes two passes over n. A result of
    // 60 ns therefore means about 30 ns a call, and it can be subtracted directly from the
    // ByteBufferWriteRead figure.
    report(state, kValues);
}

// Collects string pieces in a table, joins them once and decodes from the joined string, so the
// figure includes the garbage those pieces create.
void PureLuaWriteRead(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(f.run("viaPureLua", kValues));
    report(state, kValues);
}

} // namespace

// Benchmarks run in registration order, so the agreement check comes before the other two. A
// filter that selects only one of the others runs without that check.
BENCHMARK(ByteBufferWriteRead);
BENCHMARK(BareCallsTwoPerValue);
BENCHMARK(PureLuaWriteRead);
BENCHMARK_MAIN();
