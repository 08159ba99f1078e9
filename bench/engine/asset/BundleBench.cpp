// What opening a bundle and loading small text assets from it cost. Each figure's label says what it measures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "engine/asset/Bundle.h"
#include "engine/asset/Package.h"
#include "engine/asset/PackerArchive.h"

namespace fs = std::filesystem;
using namespace hearth::engine;

namespace {

constexpr int kAssets = 1000;

// Four digits keep every name the same width for indices up to 9999, and loadAll relies on that
// when it cuts the short name out at fixed offsets.
std::string assetName(int i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "assets/texts/strings/item%04d.txt", i);
    return buf;
}

// A bundle of 1,000 text assets of about 100 bytes each, written once per run.
const std::string& bundlePath() {
    // The lambda runs on the first call, so whichever benchmark runs first pays for writing the
    // file, before its timing loop; later calls get the stored path.
    static const std::string path = [] {
        // The process id keeps two runs at the same time out of each other's directory.
        const fs::path dir = fs::temp_directory_path() / ("hearth-bench-bundles-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        PackerArchive archive;
        for (int i = 0; i < kAssets; ++i)
            archive.addBytes(assetName(i), "line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog, again and again.", "bench");
        const std::string p = (dir / "texts.bundle").string();
        archive.write(p);
        // The handler captures nothing because atexit takes a plain function pointer. It works the
        // directory out again instead of using path, which is destroyed before this handler runs.
        std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("hearth-bench-bundles-" + std::to_string(::getpid()))); });
        return p;
    }();
    return path;
}

void BM_OpenBundle(benchmark::State& state) {
    const std::string& path = bundlePath();
    for (auto _ : state) {
        auto bundle = Bundle::open(path);
        benchmark::DoNotOptimize(bundle.get());
        // The unload is inside the timing on purpose, so the figure covers a full open and close.
        bundle->unload(true);
    }
    state.SetLabel("open (and close) a bundle file of 1,000 entries: read its central directory, index the names");
}
BENCHMARK(BM_OpenBundle)->Unit(benchmark::kMicrosecond);

void BM_OpenBundleFromMemory(benchmark::State& state) {
    // The file is read once, before the loop, which leaves disk access out of the figure.
    const std::string bytes = *Package::read(bundlePath());
    for (auto _ : state) {
        auto bundle = Bundle::openMemory(bytes, "texts.bundle");
        benchmark::DoNotOptimize(bundle.get());
        bundle->unload(true);
    }
    state.SetLabel("open a 1,000-entry bundle already in memory (a bundle inside a zipped package), copy included");
}
BENCHMARK(BM_OpenBundleFromMemory)->Unit(benchmark::kMicrosecond);

// Loads every asset once from a freshly opened bundle; the figure is per asset.
void loadAll(benchmark::State& state, bool shortNames) {
    std::vector<std::string> names;
    // The prefix "assets/texts/strings/" is 21 characters long, so 8 characters from there give
    // "item0042" for asset 42, without folder or extension.
    for (int i = 0; i < kAssets; ++i) names.push_back(shortNames ? assetName(i).substr(21, 8) : assetName(i));
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs its own bundle: in one already used, the names would be found as loaded
        // assets, the case BM_LoadCachedTextAsset measures.
        auto bundle = Bundle::open(bundlePath());
        state.ResumeTiming();
        for (const std::string& name : names) benchmark::DoNotOptimize(bundle->loadAsset(name).get());
        state.PauseTiming();
        bundle->unload(true);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kAssets);
    // The two flags together give elapsed time / (iterations * 1,000): a pass of 5 ms shows as 5
    // us per asset.
    state.counters["per_asset"] = benchmark::Counter(static_cast<double>(kAssets), benchmark::Counter::kIsIterationInvariantRate |
                                                                                     benchmark::Counter::kInvert);
}

void BM_LoadTextAssetByFullName(benchmark::State& state) {
    loadAll(state, false);
    state.SetLabel("per_asset = seconds to load one ~100-byte text asset by full name (read, inflate, CRC, make the asset)");
}
BENCHMARK(BM_LoadTextAssetByFullName)->Unit(benchmark::kMillisecond);

void BM_LoadTextAssetByShortName(benchmark::State& state) {
    loadAll(state, true);
    state.SetLabel("per_asset = seconds to load one ~100-byte text asset by its file name without extension, any case");
}
BENCHMARK(BM_LoadTextAssetByShortName)->Unit(benchmark::kMillisecond);

void BM_LoadCachedTextAsset(benchmark::State& state) {
    auto bundle = Bundle::open(bundlePath());
    const std::string name = assetName(500);
    // This first load, outside the loop, puts the asset in the bundle's cache so that every timed
    // call finds it there.
    bundle->loadAsset(name);
    for (auto _ : state) benchmark::DoNotOptimize(bundle->loadAsset(name).get());
    bundle->unload(true);
    state.SetLabel("load an asset already loaded from the bundle (the cached object: a name lookup)");
}
BENCHMARK(BM_LoadCachedTextAsset);

} // namespace

BENCHMARK_MAIN();
