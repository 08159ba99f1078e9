#include "bridge/profile/ScriptProfiler.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include <lua.hpp>
#include <luajit.h>

#include "bridge/profile/ProfilerTicks.h"
#include "engine/object/FramePhases.h"

namespace hearth::bridge {

namespace {
double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

ScriptProfiler::~ScriptProfiler() { stop(); }

void ScriptProfiler::start(lua_State* L, int intervalMs) {
    stop();
    // Function granularity is enough for stacks; the ticks come at the shortest interval any listener of the
    // profiler asks for, which is what a sample counts.
    ProfilerTicks::add(L, &ScriptProfiler::onSample, this, std::max(1, intervalMs), false);
    L_ = L;
    intervalMs_ = ProfilerTicks::intervalMs();
    cpuStart_ = processSeconds();
    lastReport_ = steadySeconds();
}

void ScriptProfiler::stop() {
    if (!L_) return;
    ProfilerTicks::remove(this);
    L_ = nullptr;
    cpuSeconds_ += processSeconds() - cpuStart_;
}

double ScriptProfiler::secondsPerSample() const {
    if (samples_ <= 0 || cpuSeconds_ <= 0) return intervalMs_ / 1000.0;
    return cpuSeconds_ / static_cast<double>(samples_);
}

// Called by the VM on the main thread at a safe point (never from the timer's signal), so it may allocate.
void ScriptProfiler::onSample(void* data, lua_State* L, int samples, int vmstate) {
    auto* self = static_cast<ScriptProfiler*>(data);
    std::size_t length = 0;
    // A negative depth lists the frames from the outermost; "Z" leaves out the separator after the last.
    const char* stack = luaJIT_profile_dumpstack(L, "FZ;", -kMaxDepth, &length);
    std::string& key = self->key_;
    key.assign(engine::FramePhases::name(engine::FramePhases::current()));
    if (stack && length > 0) {
        key += ';';
        key.append(stack, length);
    }
    if (vmstate == 'G') key += ";[gc]";
    else if (vmstate == 'J') key += ";[jit]";
    // Credit the stack with the samples it can have taken (see the header).
    const double now = steadySeconds();
    double window = now - self->lastReport_;
    self->lastReport_ = now;
    if (engine::FramePhases::measuring()) window = std::min(window, engine::FramePhases::secondsSinceChange());
    // What a sample stands for so far (the kernel's timer may tick more slowly than asked).
    const double perSample = std::max(self->intervalMs_ / 1000.0, (processSeconds() - self->cpuStart_) /
                                                                      static_cast<double>(self->samples_ + samples));
    const long possible = std::max(1L, static_cast<long>(std::ceil(window / perSample)));
    const long credited = std::min(static_cast<long>(samples), possible);
    self->stacks_[key] += credited;
    self->samples_ += samples;
    self->engineSamples_ += samples - credited;
}

} // namespace hearth::bridge
