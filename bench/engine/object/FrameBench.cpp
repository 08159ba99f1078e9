// What one frame of the engine costs: the loop over behaviours whose Update does nothing, at 1,000 to 300,000
// behaviours (the cost per behaviour should not grow with their number; goal <= 8 ns at 300,000), the cost of
// resuming a routine, and tearing down a scene of objects that each carry such a behaviour, at 1,000 to 100,000
// objects (goal: linear, <= 100 ms at 100,000). Prints a summary line per figure after Google Benchmark's own
// table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "core/Log.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"

using namespace hearth::engine;

namespace {

constexpr double kFrame = 1.0 / 60;

class Idle : public Behaviour {
protected:
    void Update() override {}
};

Routine everyFrame() {
    for (;;) co_await nextFrame();
}

void frameOverhead(benchmark::State& state) {
    Engine& engine = Engine::instance();
    engine.reset();
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) SceneObject::New("idle")->AddComponent<Idle>();
    engine.tick(kFrame); // every behaviour starts here
    for (auto _ : state) engine.tick(kFrame);
    state.counters["behaviours"] = n;
    engine.reset();
}

void routineResume(benchmark::State& state) {
    Engine& engine = Engine::instance();
    engine.reset();
    const auto n = static_cast<int>(state.range(0));
    auto* host = SceneObject::New("host")->AddComponent<Idle>();
    for (int i = 0; i < n; ++i) host->StartRoutine(everyFrame());
    engine.tick(kFrame);
    for (auto _ : state) engine.tick(kFrame);
    state.counters["routines"] = n;
    engine.reset();
}

// Unloads a scene of `n` root objects, each with an idle behaviour that started, while another scene stays open.
void sceneTeardown(benchmark::State& state) {
    Engine& engine = Engine::instance();
    engine.reset();
    const auto n = static_cast<int>(state.range(0));
    SceneManager::CreateScene("stays");
    for (auto _ : state) {
        state.PauseTiming();
        Scene* scene = SceneManager::CreateScene("big");
        SceneManager::SetActiveScene(scene);
        for (int i = 0; i < n; ++i) SceneObject::New("idle")->AddComponent<Idle>();
        engine.tick(kFrame);
        state.ResumeTiming();
        SceneManager::UnloadScene(scene);
        state.PauseTiming();
        engine.tick(kFrame); // frees what the unload buried
        state.ResumeTiming();
    }
    state.counters["objects"] = n;
    engine.reset();
}

BENCHMARK(frameOverhead)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(300000)->Unit(benchmark::kMicrosecond);
BENCHMARK(sceneTeardown)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(routineResume)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Keeps the mean time per iteration (in nanoseconds) of each run by name, for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerIteration;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                nsPerIteration[run.benchmark_name()] =
                    run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                    benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    hearth::core::Log::setStderr(false);
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& t = reporter.nsPerIteration;
    auto at = [&](const char* name) {
        auto it = t.find(name);
        return it == t.end() ? -1.0 : it->second;
    };
    const double small = at("frameOverhead/1000") / 1000, large = at("frameOverhead/10000") / 10000;
    const double resume = at("routineResume/10000") / 10000;
    const double at100k = at("frameOverhead/100000") / 100000, at300k = at("frameOverhead/300000") / 300000;
    std::printf("\n");
    if (small > 0)
        std::printf("frame overhead, 1,000 idle behaviours: %.2f ns per behaviour per frame (%.1f us per frame)\n",
                    small, small * 1000 / 1000);
    if (large > 0)
        std::printf("frame overhead, 10,000 idle behaviours: %.2f ns per behaviour per frame (%.1f us per frame)\n",
                    large, large * 10000 / 1000);
    if (small > 0 && large > 0)
        std::printf("growth of the per-behaviour cost from 1,000 to 10,000 behaviours: %.2fx\n", large / small);
    if (at100k > 0) std::printf("frame overhead, 100,000 idle behaviours: %.2f ns per behaviour per frame\n", at100k);
    if (at300k > 0)
        std::printf("frame overhead, 300,000 idle behaviours: %.2f ns per behaviour per frame (goal <= 8 ns): %s\n",
                    at300k, at300k <= 8 ? "met" : "MISSED");
    const double t1k = at("sceneTeardown/1000"), t10k = at("sceneTeardown/10000"), t100k = at("sceneTeardown/100000");
    if (t1k > 0 && t10k > 0 && t100k > 0) {
        std::printf("scene teardown: %.2f ms at 1,000 objects, %.2f ms at 10,000, %.2f ms at 100,000 "
                    "(goal <= 100 ms): %s\n", t1k / 1e6, t10k / 1e6, t100k / 1e6, t100k <= 100e6 ? "met" : "MISSED");
        std::printf("scene teardown, growth per object from 1,000 to 100,000 objects: %.2fx (linear: about 1x)\n",
                    (t100k / 100000) / (t1k / 1000));
    }
    if (resume > 0)
        std::printf("routine resume (10,000 routines waiting for the next frame): %.2f ns per resume\n", resume);
    return 0;
}
