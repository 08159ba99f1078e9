/*
 * Finds and loads assets of one fixed bundle in the current package by a path without extension,
 * and registers these calls as static methods of an engine class. Each call obtains the bundle
 * afresh, turns the path into a full entry name and lets the bundle do the loading. A missing
 * package, bundle or entry gives an empty result.
 */
#include "engine/asset/Resources.h"

#include "core/ClassBuilder.h"
#include "engine/asset/Package.h"

namespace hearth::engine {

namespace {

// "assets/resources/": where the bundle's entries live (see Packer.h for the layout).
std::string entryRoot() { return std::string("assets/") + Resources::kBundleName + "/"; }

// Brings a caller's path to the form of the entry names: "\UI\Icons/" becomes "ui/icons".
std::string normalised(const std::string& path) {
    std::string p = toLower(path);
    for (char& c : p)
        if (c == '\\') c = '/';
    while (!p.empty() && p.front() == '/') p.erase(p.begin());
    while (!p.empty() && p.back() == '/') p.pop_back();
    return p;
}

} // namespace

std::shared_ptr<Bundle> Resources::bundle() {
    const auto package = Package::current();
    if (!package) return nullptr;
    const std::string path = package->assetsRoot() + kBundleName + ".bundle";
    // An open bundle with this path is reused, so repeated calls do not open the file again.
    for (auto& b : Bundle::openBundles())
        if (b->path() == path && b->isOpen()) return b;
    if (!Package::exists(path)) return nullptr;
    return Bundle::open(path);
}

// Scans the names for the first whose part before the extension matches: "UI/Title" finds
// assets/resources/ui/title.png. Returns an empty string when none does.
std::string Resources::fullNameOf(Bundle& b, const std::string& path) {
    const std::string stem = entryRoot() + normalised(path);
    for (const std::string& name : b.GetAllAssetNames()) {
        const std::size_t dot = name.rfind('.');
        const std::size_t slash = name.rfind('/');
        // A dot counts only after the last slash, so the dot in v1.2/readme is part of a folder
        // name.
        const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        if ((hasExtension ? name.substr(0, dot) : name) == stem) return name;
    }
    return {};
}

std::shared_ptr<Asset> Resources::Load(const std::string& path, const std::string& typeName) {
    auto b = bundle();
    if (!b) return nullptr;
    const std::string name = fullNameOf(*b, path);
    if (name.empty()) return nullptr;
    auto asset = b->loadAsset(name);
    if (asset && !typeName.empty()) {
        // An unknown type name gives nullptr just as a mismatch does; an empty one skips the
        // check.
        const core::ClassInfo* type = core::TypeRegistry::instance().find(typeName);
        if (!type || !type->isInstance(*asset)) return nullptr;
    }
    return asset;
}

std::shared_ptr<AssetRequest> Resources::LoadAsync(const std::string& path) {
    auto b = bundle();
    const std::string name = b ? fullNameOf(*b, path) : std::string();
    if (name.empty()) {
        // Hands back a request already finished with null, so a caller can wait on it as on any
        // other.
        auto none = std::make_shared<AssetRequest>();
        none->finish(nullptr);
        return none;
    }
    return b->loadAssetAsync(name);
}

std::vector<std::shared_ptr<Asset>> Resources::LoadAll(const std::string& folder) {
    std::vector<std::shared_ptr<Asset>> out;
    auto b = bundle();
    if (!b) return out;
    const std::string inner = normalised(folder);
    // The closing slash keeps "ui" from matching "uikit/a.png". An empty folder selects the whole
    // bundle, and subfolders are included.
    const std::string prefix = entryRoot() + (inner.empty() ? "" : inner + "/");
    for (const std::string& name : b->GetAllAssetNames())
        if (name.compare(0, prefix.size(), prefix) == 0)
            if (auto a = b->loadAsset(name)) out.push_back(std::move(a));
    return out;
}

namespace {
// An empty type to hang the registration on, as only static methods are registered.
struct ResourcesTag {};
} // namespace

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<ResourcesTag>(r, "Resources", "Engine")
        .staticMethod("Load", +[](const std::string& path, std::optional<std::string> type) {
            // An omitted type becomes "", which Load takes as no type check.
            return Resources::Load(path, type.value_or(""));
        })
        .staticMethod("LoadAsync", &Resources::LoadAsync)
        .staticMethod("LoadAll", &Resources::LoadAll)
        .staticMethod("UnloadUnusedAssets", &Resources::UnloadUnusedAssets);
});

} // namespace hearth::engine
