// What sampling the scripts costs: the frame of 1,000 bound script components whose "LateUpdate" is empty
// (the component benchmark's frame), without and with the script profiler and the frame-phase timing that
// `hearth run --profile` turns on, at the default interval (goal: at most 5 % more).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "../../host/ScriptHostBenchSupport.h"
#include "bridge/LuaState.h"
#include "bridge/profile/ScriptProfiler.h"
#include "core/Error.h"
#include "core/Log.h"
#include "engine/asset/Package.h"
#include "engine/asset/Packer.h"
#include "engine/object/Engine.h"
#include "engine/object/FramePhases.h"
#include "engine/object/LifeCycle.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneObject.h"
#include "host/LuaComponent.h"
#include "host/LuaManager.h"

using namespace hearth;

namespace {

constexpr int kComponents = 1000;
long errorsLogged = 0;

constexpr const char* kMain = R"(
function MainCall(what, a, b, c)
    if what == "Component" then return { LateUpdate = function(self) end } end
    if what == "ClassCall" then local f = a[b] if f then return f(a) end end
end
)";

// Boots the script host once, as a game does.
bridge::LuaState& host() {
    static bridge::LuaState& lua = bench::bootScriptHost("profiler_bench", kMain);
    return lua;
}

void frames(benchmark::State& s, bool profiled) {
    bridge::LuaState& lua = host();
    engine::Engine& e = engine::Engine::instance();
    std::vector<engine::SceneObject*> objects;
    for (int i = 0; i < kComponents; ++i) {
        engine::SceneObject* o = engine::SceneObject::New("C");
        auto* c = o->AddComponent<host::LuaComponentWithLateUpdate>();
        c->moduleName = "Empty";
        if (!c->Init()) s.SkipWithError("a component got no table");
        objects.push_back(o);
    }
    bridge::ScriptProfiler profiler;
    if (profiled) {
        engine::FramePhases::start();
        profiler.start(lua.handle(), bridge::ScriptProfiler::kDefaultIntervalMs);
    }
    e.tick(0.02); // Start runs once
    for (auto _ : s) e.tick(0.02);
    if (profiled) {
        profiler.stop();
        engine::FramePhases::stop();
        s.counters["samples"] = static_cast<double>(profiler.samples());
    }
    for (engine::SceneObject* o : objects) engine::LifeCycle::DestroyImmediate(o);
    e.tick(0.02);
}

void BM_Components(benchmark::State& s) { frames(s, false); }
void BM_ComponentsProfiled(benchmark::State& s) { frames(s, true); }
// Alternated, several times each, and compared by their medians: the machine's load moves both alike.
BENCHMARK(BM_Components)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ComponentsProfiled)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    core::Log::setStderr(false);
    core::Log::addSink([](core::LogLevel level, std::string_view line) {
        if (level == core::LogLevel::Error && errorsLogged++ < 3)
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return errorsLogged == 0 ? 0 : 1;
}
