/*
 * Keeps one process-wide map from extension to loader and turns an entry's bytes into an asset
 * through it. add() and load() both put the built-in loaders in place before they touch the map.
 */
#include "engine/asset/AssetTypes.h"

#include <map>

namespace hearth::engine {

namespace {
// A function-local static is built on first use, so add() works even from another source file's
// static initializer.
std::map<std::string, AssetTypes::Loader>& loaders() {
    static std::map<std::string, AssetTypes::Loader> m;
    return m;
}

template <class T> AssetTypes::Loader plain() {
    return [](const std::string&, std::string bytes, const Bundle*) { return std::make_shared<T>(std::move(bytes)); };
}

struct BuiltIns {
    BuiltIns() {
        for (const char* ext : {".bytes", ".txt", ".csv", ".json"}) loaders()[ext] = plain<TextAsset>();
        loaders()[".prefab"] = plain<PrefabAsset>();
        loaders()[".scene"] = plain<SceneAsset>();
    }
};
// Runs once. Coming before add() stores its loader, it lets a registration for ".json" replace the
// built-in one instead of being overwritten later.
void ensureBuiltIns() { static BuiltIns builtIns; }
} // namespace

void AssetTypes::add(const std::string& extension, Loader loader) {
    ensureBuiltIns();
    loaders()[extension] = std::move(loader);
}

std::shared_ptr<Asset> AssetTypes::load(const std::string& fullName, std::string bytes, const Bundle* bundle) {
    ensureBuiltIns();
    auto it = loaders().find(extensionOf(fullName));
    std::shared_ptr<Asset> asset = it != loaders().end() ? it->second(fullName, std::move(bytes), bundle)
                                                         : std::make_shared<TextAsset>(std::move(bytes));
    if (asset) asset->setFullName(fullName);
    return asset;
}

std::string AssetTypes::extensionOf(std::string_view fullName) {
    const auto slash = fullName.find_last_of('/');
    const auto dot = fullName.find_last_of('.');
    // A dot in a folder name does not count: "a.b/c" has no extension, while "a/B.PNG" gives
    // ".png".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string ext(fullName.substr(dot));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

} // namespace hearth::engine
