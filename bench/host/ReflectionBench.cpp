// A method call through a "Cs" class table against the same method through the boot binding, and a
// hand-written show/hide member against a plain bound method, in one run (each figure is per 1,000 calls made
// by a Lua loop). Goal: the run-time paths at most 1.3 times their boot counterparts.
#include <benchmark/benchmark.h>

#include "bridge/ClassBinder.h"
#include "bridge/LuaState.h"
#include "bridge/StartupScripts.h"
#include "bridge/modules/NativeModules.h"
#include "core/ClassBuilder.h"
#include "engine/scene/SceneObject.h"
#include "host/reflection/ManualWrap.h"

using namespace hearth;

namespace {

class BenchProbe : public core::Object {
public:
    int count = 0;
};

const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<BenchProbe>(r, "BenchProbe", "Bench")
        .constructor<>()
        .method("Bump", +[](BenchProbe& p, const std::string& s) { return p.count += static_cast<int>(s.size()); });
});

constexpr int kCalls = 1000;

bridge::LuaState& state() {
    static bridge::LuaState* lua = [] {
        auto* s = new bridge::LuaState();
        s->setFileReader([](const std::string& name) { return bridge::findStartupScript(name); });
        bridge::openAll(s->handle());
        s->start();
        for (const core::ClassInfo* info : core::TypeRegistry::instance().classes())
            if (info->boundAtBoot() && !info->name().empty()) bridge::exposeClass(s->handle(), *info);
        host::ManualWrap::Register(s->handle());
        s->doString(R"(
            local P = Cs.Bench_BenchProbe
            local p = P()
            local go = Engine.SceneObject.New("bench")
            local t = go.transform
            function viaCs() local f = P.Bump for i = 1, 1000 do f(p, "ab") end end
            function viaBoot() for i = 1, 1000 do p:Bump("ab") end end
            function handWritten() for i = 1, 1000 do t:Show() end end
            function plainBound() for i = 1, 1000 do go:SetActive(true) end end
        )");
        return s;
    }();
    return *lua;
}

void run(benchmark::State& s, const char* fn) {
    bridge::LuaState& lua = state();
    for (auto _ : s) lua.callFunction(fn);
    s.SetItemsProcessed(s.iterations() * kCalls);
}

void BM_CsMethodCall(benchmark::State& s) { run(s, "viaCs"); }
void BM_BootMethodCall(benchmark::State& s) { run(s, "viaBoot"); }
void BM_HandWrittenShow(benchmark::State& s) { run(s, "handWritten"); }
void BM_PlainBoundSetActive(benchmark::State& s) { run(s, "plainBound"); }

BENCHMARK(BM_CsMethodCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BootMethodCall)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandWrittenShow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainBoundSetActive)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
