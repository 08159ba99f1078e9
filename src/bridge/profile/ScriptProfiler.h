#pragma once
// Samples the scripts with LuaJIT's own sampling profiler: a timer marks the state every interval and the VM
// reports the marks at its next safe point, where the running script stack is recorded. Nothing runs per call
// (no debug hook); between samples the scripts run as fast as without.
//
// Each sample is kept as a stack "PHASE;root;...;leaf": the part of the frame running then
// (engine::FramePhases), then the script functions from the outermost to the one running, each named as
// LuaJIT names it ("module:name", or "module:line" where no name is known). Time the VM spent collecting
// garbage or compiling ends the stack with "[gc]" or "[jit]".
//
// LuaJIT reports the ticks that came while no script ran (the engine rendering, say) at the next script it
// runs. So that they do not land on whatever script comes first, a report is credited to the running stack
// only for the time it can have run: since the previous report and since the frame last changed phase
// (engine::FramePhases, when measuring), at least one sample; the rest are counted as the engine's
// (engineSamples()).
//
// LuaJIT's one profiler is shared with the frame watchdog through ProfilerTicks. Main thread only.
#include <cstddef>
#include <string>
#include <unordered_map>

struct lua_State;

namespace hearth::bridge {

class ScriptProfiler {
public:
    // The timer's default interval.
    static constexpr int kDefaultIntervalMs = 1;
    // Script frames kept per sample, from the outermost.
    static constexpr int kMaxDepth = 64;

    ScriptProfiler() = default;
    ~ScriptProfiler();
    ScriptProfiler(const ScriptProfiler&) = delete;
    ScriptProfiler& operator=(const ScriptProfiler&) = delete;

    // Starts sampling `L` every `intervalMs` milliseconds (at least 1; shorter when another listener of the
    // profiler ticks more often: intervalMs() says what a sample counts).
    void start(lua_State* L, int intervalMs = kDefaultIntervalMs);
    void stop();
    bool running() const { return L_ != nullptr; }

    // Samples credited to each stack; every sample LuaJIT reported; those left to the engine (see above).
    const std::unordered_map<std::string, long>& stacks() const { return stacks_; }
    long samples() const { return samples_; }
    long engineSamples() const { return engineSamples_; }
    int intervalMs() const { return intervalMs_; }
    // What one sample stood for, measured: the process's processor time while sampling, per sample. The
    // ticks follow processor time at the kernel's timer resolution (often 4 ms, whatever was asked for), so
    // this, not the interval asked for, turns samples into time. The asked interval when nothing was sampled.
    double secondsPerSample() const;

private:
    static void onSample(void* self, lua_State* L, int samples, int vmstate);

    lua_State* L_ = nullptr;
    int intervalMs_ = kDefaultIntervalMs;
    std::unordered_map<std::string, long> stacks_;
    long samples_ = 0, engineSamples_ = 0;
    double lastReport_ = 0; // steady-clock seconds
    double cpuStart_ = 0, cpuSeconds_ = 0;
    std::string key_; // reused between samples
};

} // namespace hearth::bridge
