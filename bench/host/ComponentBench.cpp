// The frame cost of 1,000 bound script components whose "LateUpdate" is empty, per component per frame,
// against the bare cost of the call each one makes ("MainCall"("ClassCall", table, "LateUpdate")).
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bridge/LuaState.h"
#include "engine/object/Engine.h"
#include "engine/scene/SceneObject.h"
#include "host/HostServices.h"
#include "host/LuaComponent.h"

using namespace hearth;

namespace {

constexpr int kComponents = 1000;
double perComponent = 0, bareCall = 0;

bridge::LuaState& state() {
    static bridge::LuaState* lua = [] {
        auto* l = new bridge::LuaState;
        l->doString(R"(
            function MainCall(what, a, b, c)
                if what == "Component" then return { LateUpdate = function(self) end } end
                if what == "ClassCall" then local f = a[b] if f then return f(a) end end
            end)");
        host::HostServices::callFunction = [l](const std::string& name, const core::Values& args) {
            return l->callFunction(name, args);
        };
        return l;
    }();
    return *lua;
}

void BM_LateUpdateComponents(benchmark::State& s) {
    state();
    for (int i = 0; i < kComponents; ++i) {
        auto* c = engine::SceneObject::New("C")->AddComponent<host::LuaComponentWithLateUpdate>();
        c->moduleName = "Empty";
        c->Init();
    }
    engine::Engine& e = engine::Engine::instance();
    e.tick(0.02); // Start runs once
    for (auto _ : s) e.tick(0.02);
    e.reset();
}
BENCHMARK(BM_LateUpdateComponents)->Unit(benchmark::kMicrosecond);

void BM_BareClassCall(benchmark::State& s) {
    bridge::LuaState& lua = state();
    core::Values made = *host::HostServices::CallMain({core::Value("Component"), core::Value("New"), core::Value("x")});
    const core::Values args{core::Value("ClassCall"), made[0], core::Value("LateUpdate")};
    for (auto _ : s) benchmark::DoNotOptimize(lua.callFunction("MainCall", args));
}
BENCHMARK(BM_BareClassCall);

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const double ns = r.real_accumulated_time / static_cast<double>(r.iterations) * 1e9;
            if (r.benchmark_name().rfind("BM_LateUpdateComponents", 0) == 0) perComponent = ns / kComponents;
            if (r.benchmark_name().rfind("BM_BareClassCall", 0) == 0) bareCall = ns;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nscript components: %d bound components with an empty LateUpdate cost %.1f ns each a frame; "
                    "the bare LuaManager.Call it makes costs %.1f ns (%.2fx)\n",
                    kComponents, perComponent, bareCall, bareCall > 0 ? perComponent / bareCall : 0);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
