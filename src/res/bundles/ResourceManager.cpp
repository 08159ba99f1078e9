// The asset bundle service's synchronous side: the manifest, the open-and-load chain, unloading, and the
// class's registration for scripts. The routines are in ResourceManagerRoutines.cpp.
#include "res/bundles/ResourceManager.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "core/Object.h"
#include "engine/asset/Asset.h"
#include "engine/asset/Bundle.h"
#include "engine/asset/BundleManifest.h"
#include "engine/asset/Package.h"
#include "engine/platform/Application.h"
#include "res/bundles/ResourceManagerState.h"
#include "res/util/Util.h"

namespace hearth::res {

using State = ResourceManagerState;

namespace {

// LoadBundle once the cycle check has passed: dependencies depth first, then the bundle itself.
ResourceManager::BundlePtr loadBundleChain(const std::string& bundleName) {
    State& s = State::instance();
    if (auto hit = s.bundle(bundleName)) return *hit;
    auto deps = ResourceManager::GetDependencies(bundleName);
    if (!deps) {
        // No manifest to say what the bundle needs: the package's own copy, as named, and not cached (the
        // caller owns it; LoadAsset closes it again once the asset is out).
        const std::string path = engine::Application::dataPath() + std::string(engine::Package::kAssetsMarker) + bundleName + ".bundle";
        return engine::Bundle::open(path);
    }
    for (const std::string& dep : *deps) loadBundleChain(dep);
    // The bundle enters the cache only once every dependency is open.
    const std::string path = Util::BundlesPath(bundleName);
    auto bundle = engine::Bundle::open(path);
    s.storeBundle(bundleName, bundle, path);
    return bundle;
}

} // namespace

std::optional<std::vector<std::string>> ResourceManager::GetDependencies(const std::string& bundleName) {
    State& s = State::instance();
    if (!s.manifest) {
        auto bundle = engine::Bundle::open(Util::BundlesPath(kManifestBundle));
        if (!bundle) return std::nullopt; // logged by the engine; the next call tries again
        auto manifest = std::dynamic_pointer_cast<engine::BundleManifest>(bundle->loadAsset(kManifestAsset));
        if (!manifest) {
            // A manifest bundle without a readable manifest counts as no manifest; it is closed again rather
            // than kept, and the next call looks once more (a download may replace it).
            Util::LogWarn("ResourceManager: " + bundle->path() + " holds no readable " + kManifestAsset +
                          "; bundles open without their dependencies");
            bundle->unload(true);
            return std::nullopt;
        }
        s.manifest = std::move(manifest);
        s.manifestBundle = std::move(bundle); // never cached, never closed
    }
    std::vector<std::string> names;
    for (const std::string& file : s.manifest->GetDirectDependencies(bundleName + ".bundle"))
        names.push_back(engine::lowerStem(file)); // "sub/common.bundle" -> "common"
    return names;
}

ResourceManager::BundlePtr ResourceManager::LoadBundle(const std::string& bundleName) {
    State& s = State::instance();
    if (auto hit = s.bundle(bundleName)) return *hit;
    // The manifest is not trusted to be free of cycles: following one would never end. Nothing along the
    // refused chain is opened.
    if (auto cycle = s.findCycle(bundleName)) throw core::Error(State::cycleMessage(bundleName, *cycle));
    return loadBundleChain(bundleName);
}

ResourceManager::AssetPtr ResourceManager::LoadAsset(const std::string& bundleName, const std::string& assetName) {
    State& s = State::instance();
    if (const State::AssetEntry* hit = s.asset(s.assetKey(bundleName, assetName))) return hit->asset;
    const std::string key = s.assetKey(bundleName, assetName); // its own copy: the loads below reuse the buffer

    BundlePtr bundle = LoadBundle(bundleName);
    if (!bundle) {
        // A bundle that cannot be opened is remembered: later calls for this key answer empty at once.
        s.storeAsset(key, nullptr, nullptr);
        return nullptr;
    }
    AssetPtr asset = bundle->loadAsset(engine::toLower(assetName));
    auto cached = s.bundles.find(bundleName);
    if (cached == s.bundles.end() || cached->second != bundle) {
        // The package copy opened without a manifest: close it at once, keeping the asset alive, and keep no
        // entry (the bundle is not cached either).
        bundle->unload(false);
        return asset;
    }
    // An asset the bundle does not hold is remembered as empty, like a bundle that cannot be opened.
    s.storeAsset(key, asset, bundle);
    return asset;
}

void ResourceManager::LoadAssets(const std::string& bundleName, const std::vector<std::string>& assetNameList,
                                 const core::CallableRef& callback) {
    core::Values list;
    list.reserve(assetNameList.size());
    for (const std::string& name : assetNameList) list.push_back(State::listEntry(LoadAsset(bundleName, name)));
    if (callback) callback->call(core::Values{core::Value(std::move(list))});
}

void ResourceManager::UnloadBundle(const std::string& name) {
    State& s = State::instance();
    auto it = s.bundles.find(name);
    if (it == s.bundles.end()) return;
    BundlePtr bundle = std::move(it->second);
    s.bundles.erase(it);
    // An empty entry (a failed open) has nothing to close. Asset entries of the bundle stay; they are stale
    // now, let go of their unloaded assets, and load again from a fresh open when asked for.
    if (bundle && bundle->isOpen()) bundle->unload(true);
    if (bundle) s.releaseAssetsOf(bundle.get());
}

void ResourceManager::UnloadAsset(core::Object* object) {
    if (!object) return;
    auto* asset = dynamic_cast<engine::Asset*>(object);
    if (!asset) throw core::Error("UnloadAsset: only an asset can be unloaded on its own, not this object (destroy scene objects instead)");
    // Its data goes, the object stays: whoever holds it (and the asset cache) keeps the same asset, which
    // reads its data again from its bundle when it is next used.
    asset->unloadData();
}

bool ResourceManager::hasBundleEntry(const std::string& name) { return State::instance().bundles.count(name) != 0; }
bool ResourceManager::hasAssetEntry(const std::string& key) { return State::instance().assets.count(key) != 0; }
std::size_t ResourceManager::bundleEntryCount() { return State::instance().bundles.size(); }
std::size_t ResourceManager::assetEntryCount() { return State::instance().assets.size(); }
void ResourceManager::resetForTests() { State::instance().reset(); }

namespace {

// Scripts get every operation but the typed loader and the routine factories, each with its listed
// arguments; callbacks may be left out (or nil), and so may setActive (false).
const core::Registration registration([](core::TypeRegistry& r) {
    using Names = std::vector<std::string>;
    using Callback = std::optional<core::CallableRef>;
    core::ClassBuilder<ResourceManager>(r, "ResourceManager")
        .staticMethod("LoadBundle", +[](const std::string& bundleName) { return ResourceManager::LoadBundle(bundleName); })
        .staticMethod("GetDependencies",
                      +[](const std::string& bundleName) { return ResourceManager::GetDependencies(bundleName); })
        .staticMethod("LoadAsset", +[](const std::string& bundleName, const std::string& assetName) {
            return ResourceManager::LoadAsset(bundleName, assetName);
        })
        .staticMethod("LoadAssets", +[](const std::string& bundleName, const Names& assetNameList, Callback callback) {
            ResourceManager::LoadAssets(bundleName, assetNameList, callback.value_or(nullptr));
        })
        .staticMethod("LoadBundlesAsync", +[](const Names& bundleNameList, Callback callback) {
            ResourceManager::LoadBundlesAsync(bundleNameList, callback.value_or(nullptr));
        })
        .staticMethod("LoadAssetsAsync", +[](const std::string& bundleName, const Names& assetNameList, Callback callback) {
            ResourceManager::LoadAssetsAsync(bundleName, assetNameList, callback.value_or(nullptr));
        })
        .staticMethod("LoadSceneAsync", +[](const std::string& sceneName, const std::string& bundleName,
                                            std::optional<bool> setActive, Callback callback) {
            ResourceManager::LoadSceneAsync(sceneName, bundleName, setActive.value_or(false), callback.value_or(nullptr));
        })
        .staticMethod("LoadSceneAdditiveAsync", +[](const std::string& sceneName, const std::string& bundleName,
                                                    std::optional<bool> setActive, Callback callback) {
            ResourceManager::LoadSceneAdditiveAsync(sceneName, bundleName, setActive.value_or(false),
                                                    callback.value_or(nullptr));
        })
        .staticMethod("UnloadBundle", +[](const std::string& name) { ResourceManager::UnloadBundle(name); })
        .staticMethod("UnloadAsset", +[](core::Object* asset) { ResourceManager::UnloadAsset(asset); });
});

} // namespace

} // namespace hearth::res
