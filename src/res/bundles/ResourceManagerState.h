#pragma once
// The static state of the asset bundle service (ResourceManager.h): the bundle and asset caches, the
// dependency manifest, the opens in flight and the behaviour that runs the routines, with the lookups and
// checks that the synchronous loaders and the routines share. Internal to ResourceManager.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Object.h"
#include "core/Value.h"
#include "res/bundles/ResourceManager.h"

namespace hearth::engine {
class BundleManifest;
class BundleRequest;
} // namespace hearth::engine

namespace hearth::res {

class ResourceManagerState {
public:
    using BundlePtr = ResourceManager::BundlePtr;
    using AssetPtr = ResourceManager::AssetPtr;

    // An asset cache entry. The cache keeps its assets for the life of the process, so it owns them (a pass
    // that releases the assets nothing owns leaves them alone); the bundle they came from is only watched. An
    // entry whose asset was unloaded, or whose bundle is closed, is stale.
    struct AssetEntry {
        AssetPtr asset;
        std::weak_ptr<engine::Bundle> from;
        bool held = false; // false: a remembered empty result
    };

    // One asynchronous open of a bundle file, shared by every routine that wants that bundle meanwhile.
    // `result` is settled when the request completes, before any waiting routine resumes.
    struct Opening {
        std::shared_ptr<engine::BundleRequest> request;
        BundlePtr result;
    };

    static ResourceManagerState& instance();

    // The bundle cache entry for `name`: the bundle, or null for a remembered failed open; nothing when
    // there is no usable entry. An entry whose bundle was closed behind the cache's back (not through
    // UnloadBundle) is dropped here, so the caller opens the bundle again.
    std::optional<BundlePtr> bundle(const std::string& name);
    // The same question without dropping anything.
    bool hasUsableBundle(const std::string& name) const;
    // Enters an opened bundle (or null for a failed open) and says so in the log.
    void storeBundle(const std::string& name, BundlePtr bundle, const std::string& path);

    // "<bundle>/<asset>" in a buffer reused between calls, so a cache hit allocates nothing. Valid until the
    // next call.
    const std::string& assetKey(const std::string& bundleName, const std::string& assetName);
    // The usable asset cache entry (its asset, or null for a remembered empty result), or null when there
    // is none: no entry, or a stale one (its asset unloaded, or its bundle gone or closed).
    const AssetEntry* asset(const std::string& key) const;
    // Remembers `asset` (null: an empty result) loaded from `from` under `key`.
    void storeAsset(const std::string& key, const AssetPtr& asset, const BundlePtr& from);
    // Lets go of the assets that came from `bundle`, now closed: their entries stay, stale.
    void releaseAssetsOf(const engine::Bundle* bundle);

    // Follows the dependencies from `root` as the loaders would (cached bundles are not followed) and returns
    // the first cycle met, as the names along it with the first repeated at the end ("a", "b", "a").
    std::optional<std::vector<std::string>> findCycle(const std::string& root);
    static std::string cycleMessage(const std::string& root, const std::vector<std::string>& cycle);

    // An entry of a result list: the object, or nil for an empty result.
    template <class T> static core::Value listEntry(const std::shared_ptr<T>& object) {
        return object ? core::Value(object) : core::Value();
    }

    // The asynchronous open of `name`: the one already in flight, or a new one of Util::BundlesPath(name)
    // whose completion enters the bundle in the cache (or gives way to a bundle cached meanwhile).
    std::shared_ptr<Opening> openAsync(const std::string& name);

    // The manifest and its bundle, loaded once (see ResourceManager::GetDependencies).
    std::shared_ptr<engine::BundleManifest> manifest;
    BundlePtr manifestBundle;

    std::unordered_map<std::string, BundlePtr> bundles;
    std::unordered_map<std::string, AssetEntry> assets;
    std::unordered_map<std::string, std::shared_ptr<Opening>> opening;

    // The behaviour told to run the routines (weakly held); unset: the script host manager.
    core::ObjectRef routineHost;
    bool routineHostSet = false;

    // Bumped by a reset, so that opens completing afterwards leave the new state alone.
    unsigned epoch = 0;

    void reset();

private:
    std::string keyBuffer_;
};

} // namespace hearth::res
