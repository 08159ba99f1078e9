// What ResourceManager.LoadAsset costs: a cached asset (a map lookup) and a first load from a bundle that is
// already open (the cache miss, the engine's read of the zip entry and the making of the asset). Each
// figure's label says what it measures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Log.h"
#include "engine/asset/Bundle.h"
#include "engine/asset/BundleManifest.h"
#include "engine/asset/PackerArchive.h"
#include "engine/platform/Application.h"
#include "engine/platform/Preferences.h"
#include "res/bundles/ResourceManager.h"
#include "res/util/Util.h"

namespace fs = std::filesystem;
using namespace hearth;
using res::ResourceManager;

namespace {

constexpr int kAssets = 1000;

std::string assetName(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "item%04d", i);
    return buf;
}

fs::path scratch() { return fs::temp_directory_path() / ("hearth-bench-resources-" + std::to_string(::getpid())); }

// A package whose bundle "texts" holds 1,000 text assets of about 100 bytes, with a manifest; written once.
void preparePackage() {
    static const bool ready = [] {
        core::Log::setStderr(false);
        const fs::path assets = scratch() / "pkg" / "assets";
        fs::create_directories(assets);
        engine::PackerArchive texts;
        for (int i = 0; i < kAssets; ++i)
            texts.addBytes("assets/texts/" + assetName(i) + ".txt",
                           "line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog, again and again.", "bench");
        texts.write((assets / "texts.bundle").string());
        engine::PackerArchive manifest;
        manifest.addBytes(engine::BundleManifest::kEntryName, engine::BundleManifest::toJson({{"texts.bundle", {}}}), "bench");
        manifest.write((assets / "bundles.bundle").string());
        engine::Application::setPackagePath((scratch() / "pkg").string());
        res::Util::localBundlesPath = (scratch() / "pkg").string() + "!assets/";
        res::Util::bundlesPath = res::Util::localBundlesPath;
        engine::Preferences::open((scratch() / "data").string());
        std::atexit([] {
            engine::Preferences::close();
            std::error_code ec;
            fs::remove_all(scratch(), ec);
        });
        return true;
    }();
    (void)ready;
}

// Empty caches and a freshly opened bundle, so the next loads are first loads.
void freshBundle() {
    ResourceManager::resetForTests();
    engine::Bundle::unloadAll(true);
    if (!ResourceManager::LoadBundle("texts")) std::abort();
}

void BM_LoadAssetCached(benchmark::State& state) {
    preparePackage();
    freshBundle();
    const std::string bundle = "texts", asset = assetName(500);
    if (!ResourceManager::LoadAsset(bundle, asset)) std::abort();
    for (auto _ : state) benchmark::DoNotOptimize(ResourceManager::LoadAsset(bundle, asset).get());
    state.SetLabel("LoadAsset of a cached asset: the key, one hash-map lookup, two liveness checks");
}
BENCHMARK(BM_LoadAssetCached);

void BM_LoadAssetFirstFromOpenBundle(benchmark::State& state) {
    preparePackage();
    std::vector<std::string> names;
    for (int i = 0; i < kAssets; ++i) names.push_back(assetName(i));
    freshBundle();
    std::size_t next = 0;
    for (auto _ : state) {
        if (next == names.size()) {
            state.PauseTiming();
            freshBundle();
            next = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(ResourceManager::LoadAsset("texts", names[next++]).get());
    }
    state.SetLabel("LoadAsset, first time, from the open 1,000-entry bundle: read and inflate the entry, make the asset, cache it");
}
BENCHMARK(BM_LoadAssetFirstFromOpenBundle)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
