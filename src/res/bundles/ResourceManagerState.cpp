#include "res/bundles/ResourceManagerState.h"

#include <algorithm>
#include <functional>
#include <set>

#include "engine/asset/Bundle.h"
#include "engine/asset/BundleManifest.h"
#include "res/util/Util.h"

namespace hearth::res {

ResourceManagerState& ResourceManagerState::instance() {
    // Made on first use, so it never depends on the order in which static objects start, and never
    // destroyed: the caches live until the process ends, and closing their bundles during static destruction
    // would reach engine state (the scene catalog) that may already be gone.
    static ResourceManagerState* state = new ResourceManagerState;
    return *state;
}

std::optional<ResourceManagerState::BundlePtr> ResourceManagerState::bundle(const std::string& name) {
    auto it = bundles.find(name);
    if (it == bundles.end()) return std::nullopt;
    if (it->second && !it->second->isOpen()) {
        // Closed by someone else (a script's bundle:Unload()): the entry no longer stands for an open bundle.
        bundles.erase(it);
        return std::nullopt;
    }
    return it->second;
}

bool ResourceManagerState::hasUsableBundle(const std::string& name) const {
    auto it = bundles.find(name);
    return it != bundles.end() && (!it->second || it->second->isOpen());
}

void ResourceManagerState::storeBundle(const std::string& name, BundlePtr bundle, const std::string& path) {
    // A failed open has already been logged by the engine, with the reason.
    if (bundle) Util::Log("ResourceManager: opened bundle " + name + " from " + path);
    bundles.insert_or_assign(name, std::move(bundle));
}

const std::string& ResourceManagerState::assetKey(const std::string& bundleName, const std::string& assetName) {
    keyBuffer_.assign(bundleName);
    keyBuffer_ += '/';
    keyBuffer_ += assetName;
    return keyBuffer_;
}

const ResourceManagerState::AssetEntry* ResourceManagerState::asset(const std::string& key) const {
    auto it = assets.find(key);
    if (it == assets.end()) return nullptr;
    const AssetEntry& entry = it->second;
    if (!entry.held) return &entry;
    // An asset of a closed bundle is never handed out as live: once its bundle is gone or closed, or the
    // asset itself was unloaded, the entry is stale and the caller loads the asset again.
    if (!entry.asset || entry.asset->destroyed()) return nullptr;
    const BundlePtr from = entry.from.lock();
    if (!from || !from->isOpen()) return nullptr;
    return &entry;
}

void ResourceManagerState::storeAsset(const std::string& key, const AssetPtr& asset, const BundlePtr& from) {
    AssetEntry entry;
    if (asset) {
        entry.asset = asset;
        entry.from = from;
        entry.held = true;
    }
    assets.insert_or_assign(key, std::move(entry));
}

void ResourceManagerState::releaseAssetsOf(const engine::Bundle* bundle) {
    for (auto& [key, entry] : assets) {
        if (!entry.held || !entry.asset) continue;
        const BundlePtr from = entry.from.lock();
        if (!from || from.get() == bundle) entry.asset.reset();
    }
}

std::optional<std::vector<std::string>> ResourceManagerState::findCycle(const std::string& root) {
    std::vector<std::string> path;
    std::set<std::string> done;
    std::optional<std::vector<std::string>> cycle;
    std::function<bool(const std::string&)> visit = [&](const std::string& name) {
        auto on = std::find(path.begin(), path.end(), name);
        if (on != path.end()) {
            cycle.emplace(on, path.end());
            cycle->push_back(name);
            return true;
        }
        if (done.count(name)) return false;
        // The loaders stop at a cached bundle (its dependencies are not looked at again), and so does this.
        if (name != root && hasUsableBundle(name)) return false;
        auto deps = ResourceManager::GetDependencies(name);
        if (!deps) return false;
        path.push_back(name);
        for (const std::string& d : *deps) {
            if (visit(d)) return true;
        }
        path.pop_back();
        done.insert(name);
        return false;
    };
    visit(root);
    return cycle;
}

std::string ResourceManagerState::cycleMessage(const std::string& root, const std::vector<std::string>& cycle) {
    std::string text;
    for (const std::string& name : cycle) text += (text.empty() ? "" : " -> ") + name;
    return "ResourceManager: bundle " + root + " is refused: its dependencies form a cycle (" + text + ")";
}

std::shared_ptr<ResourceManagerState::Opening> ResourceManagerState::openAsync(const std::string& name) {
    if (auto it = opening.find(name); it != opening.end()) return it->second;
    auto op = std::make_shared<Opening>();
    const std::string path = Util::BundlesPath(name);
    op->request = engine::Bundle::openAsync(path);
    opening.emplace(name, op);
    std::weak_ptr<Opening> weak = op;
    const unsigned startedIn = epoch;
    op->request->onCompleted([this, weak, name, path, startedIn] {
        auto op = weak.lock();
        if (!op) return;
        BundlePtr opened = op->request->bundle();
        if (startedIn != epoch) {
            op->result = opened;
            return;
        }
        if (auto it = opening.find(name); it != opening.end() && it->second == op) opening.erase(it);
        // Another load (a synchronous one, which cannot wait for this) may have cached the bundle meanwhile:
        // that one stays the bundle of this name, and the second copy of the file is closed again.
        auto cached = bundles.find(name);
        if (cached != bundles.end() && cached->second && cached->second->isOpen()) {
            if (opened) opened->unload(true);
            op->result = cached->second;
            return;
        }
        op->result = opened;
        storeBundle(name, std::move(opened), path);
    });
    return op;
}

void ResourceManagerState::reset() {
    manifest.reset();
    manifestBundle.reset();
    bundles.clear();
    assets.clear();
    opening.clear();
    routineHost = core::ObjectRef();
    routineHostSet = false;
    ++epoch;
}

} // namespace hearth::res
