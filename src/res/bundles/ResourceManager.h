#pragma once
// The asset bundle service: the one place where the shell and the scripts open bundles, take assets out of
// them and load the scenes that live in them. A static service; scripts reach it as the global
// `ResourceManager`.
//
// Two caches live for the whole process:
//   - bundles, keyed by the bundle name as the caller passed it (so "Foo" and "foo" are two entries that open
//     the same file, foo.bundle); a failed open is remembered as an empty entry until UnloadBundle;
//   - assets, keyed "<bundle name>/<asset name>" with both parts as passed (the engine is always asked for the
//     lower-cased asset name); a load that found nothing is remembered as an empty entry for good. The cache
//     owns its assets, so releasing the assets nothing owns (Util.ClearMemory) leaves them loaded.
// The asynchronous asset loader lower-cases the bundle name before anything else; every other operation uses
// names unchanged. Scripts that pass lower-case names everywhere see one consistent cache.
//
// A bundle's dependencies come from the manifest (the asset "AssetBundleManifest" of bundles.bundle, loaded
// the first time it is needed and then kept) and are opened before it, depth first. Which copy of a file is
// opened, the downloaded one or the package's, is the utility service's bundle path rule (Util::BundlesPath).
//
// Decisions beyond the plain rules, each explained where it is made:
//   - a dependency cycle is refused, never followed: the synchronous loaders raise an error naming the cycle,
//     the routines log it and report an empty entry for the bundle;
//   - no asset of a closed bundle is handed out as live: an asset entry whose asset is gone (its bundle was
//     unloaded or closed, or the asset itself unloaded) is loaded again, from the bundle opened afresh;
//   - a bundle entry whose bundle was closed behind the cache's back is opened again;
//   - overlapping asynchronous opens of one bundle share one open of the file, and an open that completes
//     after another load already cached the bundle gives way to the cached one;
//   - without a manifest the routines open a bundle with no dependencies (and cache it), where the
//     synchronous loader falls back to the package copy without caching it;
//   - a scene routine whose scene cannot be loaded logs why and still calls back, so no caller waits for ever.
//
// Routines run on the script host manager's behaviour (LuaManager::Instance()) unless told otherwise
// (SetRoutineHost); when that behaviour goes, its routines stop. A routine's first step runs inside the call
// that starts it, so a callback whose work needs no waiting fires before that call returns.
// Main thread only.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Callable.h"
#include "engine/object/Routine.h"

namespace hearth::core {
class Object;
}

namespace hearth::engine {
class Asset;
class Behaviour;
class Bundle;
} // namespace hearth::engine

namespace hearth::res {

class ResourceManager {
public:
    using BundlePtr = std::shared_ptr<engine::Bundle>;
    using AssetPtr = std::shared_ptr<engine::Asset>;

    // The bundle that holds the dependency manifest, and the manifest's asset name inside it.
    static constexpr const char* kManifestBundle = "bundles";
    static constexpr const char* kManifestAsset = "AssetBundleManifest";

    // ---- synchronous: the result is returned ----

    // The opened bundle, its dependencies opened first; null when the file could not be opened. Without a
    // manifest: the package's copy (name as given), opened anew on every call and not cached, owned by the
    // caller. Raises core::Error naming the cycle when the dependencies form one.
    static BundlePtr LoadBundle(const std::string& bundleName);
    // The bundle's direct dependency names (no folder, no extension), in the manifest's order; none when the
    // manifest bundle cannot be opened or holds no manifest (the next call tries again).
    static std::optional<std::vector<std::string>> GetDependencies(const std::string& bundleName);
    // The asset as an engine object, or null (see the file comment for what is remembered).
    static AssetPtr LoadAsset(const std::string& bundleName, const std::string& assetName);
    // The asset as a T, or null when there is none or it is of another type (it stays cached as what it is).
    template <class T> static std::shared_ptr<T> LoadAsset(const std::string& bundleName, const std::string& assetName) {
        return std::dynamic_pointer_cast<T>(LoadAsset(bundleName, assetName));
    }
    // LoadAsset for each name; then, when given, the callback with one argument: the list in name order.
    static void LoadAssets(const std::string& bundleName, const std::vector<std::string>& assetNameList,
                           const core::CallableRef& callback);

    // ---- asynchronous: a routine, then the callback ----

    // Opens each bundle (dependencies first); the callback (may be null) gets one argument: the list of
    // bundles, one entry per name, in order.
    static void LoadBundlesAsync(std::vector<std::string> bundleNameList, core::CallableRef callback);
    // Loads each asset of the lower-cased bundle; the callback (may be null) gets one argument: the list of
    // assets, one entry per name, in order.
    static void LoadAssetsAsync(const std::string& bundleName, std::vector<std::string> assetNameList,
                                core::CallableRef callback);
    // Opens the bundle, then loads the scene replacing the open scenes (or added to them); with setActive, a
    // scene that ends up last among several open ones and bears `sceneName` becomes the active scene. The
    // callback (may be null) gets an empty argument array.
    static void LoadSceneAsync(const std::string& sceneName, const std::string& bundleName, bool setActive,
                               core::CallableRef callback);
    static void LoadSceneAdditiveAsync(const std::string& sceneName, const std::string& bundleName, bool setActive,
                                       core::CallableRef callback);

    // The routines behind the operations above; host code may run them itself (StartRoutine, co_await).
    static engine::Routine LoadBundlesCo(std::vector<std::string> bundleNameList, core::CallableRef callback);
    static engine::Routine LoadAssetsCo(std::string bundleName, std::vector<std::string> assetNameList,
                                        core::CallableRef callback);
    static engine::Routine LoadSceneAsyncCo(std::string sceneName, bool setActive, bool isAdditive,
                                            core::CallableRef callback);

    // ---- unloading ----

    // Closes the cached bundle of that name with every object loaded from it and removes the entry (an empty
    // entry is just removed). Dependencies stay open; asset entries stay (see the file comment). A name not
    // in the cache: nothing.
    static void UnloadBundle(const std::string& name);
    // Frees that one asset's data; the asset stays the same object for whoever holds it and reads its data
    // again from its bundle when it is next used (Asset::unloadData). The asset cache is not touched. Nothing
    // for null; raises core::Error for an object that is not an asset.
    static void UnloadAsset(core::Object* asset);

    // ---- where routines run ----

    // The behaviour that runs the routines from now on; null goes back to the script host manager.
    static void SetRoutineHost(engine::Behaviour* behaviour);
    // The behaviour routines start on now, or null when there is none (before boot, or it was destroyed).
    static engine::Behaviour* RoutineHost();

    // ---- for tests and tools ----

    static bool hasBundleEntry(const std::string& name);
    static bool hasAssetEntry(const std::string& key);
    static std::size_t bundleEntryCount();
    static std::size_t assetEntryCount();
    // Forgets both caches, the manifest, opens in flight and the routine host (bundles are not closed).
    static void resetForTests();

private:
    static void startRoutine(engine::Routine routine);
    static void startScene(const std::string& sceneName, const std::string& bundleName, bool setActive,
                           bool isAdditive, core::CallableRef callback);
};

} // namespace hearth::res
