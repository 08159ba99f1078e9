// The frame cost of 1,000 bound script components whose "LateUpdate" is empty, per component per frame, on a
// booted script host (a package built from a small game whose Main.lua holds the dispatcher), against the raw
// cost of the call each one makes: a registry reference to "MainCall" + lua_pcall("ClassCall", table,
// "LateUpdate") through the Lua C API over 1,000 such tables (goal <= 1.5x).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>
#include <fstream>

#include <lua.hpp>

#include "ScriptHostBenchSupport.h"
#include "bridge/LuaState.h"
#include "core/Log.h"
#include "engine/asset/Package.h"
#include "engine/asset/Packer.h"
#include "core/Error.h"
#include "engine/object/Engine.h"
#include "engine/object/LifeCycle.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneObject.h"
#include "host/LuaComponent.h"
#include "host/LuaManager.h"

using namespace hearth;

namespace {

constexpr int kComponents = 1000;
double perComponent = 0, rawCall = 0;
long errorsLogged = 0;

constexpr const char* kMain = R"(
function MainCall(what, a, b, c)
    if what == "Component" then return { LateUpdate = function(self) end } end
    if what == "ClassCall" then local f = a[b] if f then return f(a) end end
end
)";

// Boots the script host once, as a game does.
bridge::LuaState& host() {
    static bridge::LuaState& lua = bench::bootScriptHost("component_bench", kMain);
    return lua;
}

void BM_LateUpdateComponents(benchmark::State& s) {
    host();
    engine::Engine& e = engine::Engine::instance();
    std::vector<engine::SceneObject*> objects;
    for (int i = 0; i < kComponents; ++i) {
        engine::SceneObject* o = engine::SceneObject::New("C");
        auto* c = o->AddComponent<host::LuaComponentWithLateUpdate>();
        c->moduleName = "Empty";
        if (!c->Init()) s.SkipWithError("a component got no table");
        objects.push_back(o);
    }
    e.tick(0.02); // Start runs once
    for (auto _ : s) e.tick(0.02);
    for (engine::SceneObject* o : objects) engine::LifeCycle::DestroyImmediate(o);
    e.tick(0.02);
}
BENCHMARK(BM_LateUpdateComponents)->Unit(benchmark::kMicrosecond);

// The same calls with the Lua C API: a registry reference to the dispatcher, and for each of 1,000 tables made
// as the components' tables are, the call with the table and the two names (one table called 1,000 times would
// stay in the cache, which the components' 1,000 tables cannot). Reported per call.
void BM_RawRefPcall(benchmark::State& s) {
    bridge::LuaState& lua = host();
    lua_State* L = lua.handle();
    lua_getglobal(L, "MainCall");
    const int mainCall = luaL_ref(L, LUA_REGISTRYINDEX);
    std::vector<int> tables;
    for (int i = 0; i < kComponents; ++i) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, mainCall);
        lua_pushstring(L, "Component");
        lua_pcall(L, 1, 1, 0);
        tables.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    for (auto _ : s) {
        for (const int table : tables) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, mainCall);
            lua_pushstring(L, "ClassCall");
            lua_rawgeti(L, LUA_REGISTRYINDEX, table);
            lua_pushstring(L, "LateUpdate");
            if (lua_pcall(L, 3, 0, 0) != 0) lua_pop(L, 1);
        }
    }
    for (const int table : tables) luaL_unref(L, LUA_REGISTRYINDEX, table);
    luaL_unref(L, LUA_REGISTRYINDEX, mainCall);
}
BENCHMARK(BM_RawRefPcall)->Unit(benchmark::kMicrosecond);

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const double ns = r.real_accumulated_time / static_cast<double>(r.iterations) * 1e9;
            if (r.benchmark_name().rfind("BM_LateUpdateComponents", 0) == 0) perComponent = ns / kComponents;
            if (r.benchmark_name().rfind("BM_RawRefPcall", 0) == 0) rawCall = ns / kComponents;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double ratio = rawCall > 0 ? perComponent / rawCall : 0;
        std::printf("\nscript components: %d bound components with an empty LateUpdate cost %.1f ns each a frame; "
                    "the raw ref pcall of the same call costs %.1f ns: %.2fx (goal <= 1.5x) %s\n",
                    kComponents, perComponent, rawCall, ratio, ratio <= 1.5 ? "met" : "MISSED");
        std::printf("errors logged during the run: %ld\n", errorsLogged);
    }
};

} // namespace

int main(int argc, char** argv) {
    core::Log::setStderr(false);
    core::Log::addSink([](core::LogLevel level, std::string_view line) {
        if (level == core::LogLevel::Error && errorsLogged++ < 3)
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return errorsLogged == 0 ? 0 : 1;
}
