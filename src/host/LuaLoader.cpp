/*
 * Finds a script's bytes in two steps: fileMap_ leads from a lookup name to an asset name, and the
 * bundle name cut out of that asset name leads to the open bundle in bundles_. AddSearchBundle
 * fills both maps, so a bundle must be registered before ReadFile can find its scripts. The
 * bundle's file name, lowered and without extension, has to equal the bundle part of its asset
 * names, or the second step finds nothing. Failures are kept by bundle and by script for
 * whyUnreadable, and a later success erases them.
 */
#include "host/LuaLoader.h"

#include <filesystem>

#include "core/Log.h"
#include "engine/asset/Bundle.h"
#include "engine/asset/Package.h"
#include "host/HostServices.h"
#include "host/LuaManager.h"

namespace hearth::host {

namespace {
constexpr std::size_t kPrefixLength = 15; // "assets/scripts/"

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Drops only the last extension: "/data/Game.v2.ab" gives "Game.v2". Letter case is kept; the
// caller lowers it.
std::string stem(const std::string& path) {
    std::string file = path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
    const auto dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

// The lookup name of a file name: lower case, without a ".lua" ending.
std::string lookupName(const std::string& fileName) {
    // Lowered before the ending is compared, so "UI/Main.LUA" also becomes "ui/main".
    std::string name = lower(fileName);
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".lua") == 0) name.resize(name.size() - 4);
    return name;
}

// The bundle name inside a script's asset name; empty when the name is too short to hold one.
std::string bundleOf(const std::string& asset) {
    // For "assets/scripts/game/ui/main.bytes" the search starts at index 15, finds the slash at 19
    // and returns "game".
    if (asset.size() <= kPrefixLength) return {};
    const auto slash = asset.find('/', kPrefixLength);
    return asset.substr(kPrefixLength, slash == std::string::npos ? std::string::npos : slash - kPrefixLength);
}
} // namespace

LuaLoader::LuaLoader() {
    if (auto package = engine::Package::current()) packageAssets_ = package->assetsRoot();
}

LuaLoader::~LuaLoader() = default;

// Cuts by length alone: 16 is the prefix plus the slash after the bundle name, and 22 adds the six
// characters of ".bytes". For "assets/scripts/game/ui/main.bytes" (33 characters, bundle name 4)
// it takes 33 - 4 - 22 = 7 characters from index 20: "ui/main". The size test keeps the unsigned
// subtraction from wrapping.
std::string LuaLoader::GetFileName(const std::string& path, std::size_t bundleNameLen) {
    const std::size_t start = bundleNameLen + 16;
    if (path.size() < bundleNameLen + 22) return {};
    return path.substr(start, path.size() - bundleNameLen - 22);
}

bool LuaLoader::packaged(const std::string& path) const {
    // The empty test matters because every path starts with an empty string.
    if (packageAssets_.empty() || !path.starts_with(packageAssets_)) return false;
    // The package that opening the path reads from must be this one (the first marker in the path is the one
    // that counts), and the file must stay inside its asset folder.
    auto parts = engine::Package::split(path);
    if (!parts || parts->package.size() + engine::Package::kAssetsMarker.size() != packageAssets_.size()) return false;
    // Whole path steps are compared, so a name such as "a..b" passes, while any ".." step is
    // refused, even one that would stay inside the folder.
    for (const auto& step : std::filesystem::path(parts->inner)) {
        if (step == "..") return false;
    }
    return true;
}

std::string LuaLoader::refusal(const engine::Bundle& bundle, const std::string& path) const {
    if (packaged(path)) return {}; // packaged bundles need no signature
    std::string why;
    if (publicKey_.empty())
        why = "script bundle " + path + " refused: downloaded script bundles need a signature, and no bundle_public_key is set";
    else if (!bundle.verifySignature(publicKey_))
        why = "script bundle " + path + " refused: its signature is missing or does not match bundle_public_key";
    if (!why.empty()) core::Log::error(why);
    return why;
}

void LuaLoader::AddSearchBundle(const std::string& path) {
    const std::string name = lower(stem(path));
    // The earlier bundle of this name is unloaded before the new file is opened. When this test is
    // false, the earlier one stays registered and keeps serving reads if the open below fails.
    if (engine::plainFileExists(path)) {
        if (auto it = bundles_.find(name); it != bundles_.end()) {
            if (it->second) it->second->unload(true);
            it->second = nullptr; // named but unloaded until a good bundle of that name comes
        }
    }
    std::string why;
    std::shared_ptr<engine::Bundle> bundle = engine::Bundle::open(path, why);
    if (bundle) why = refusal(*bundle, path);
    else why = "script bundle " + why;
    if (!why.empty()) {
        if (bundle) bundle->unload(true);
        failedBundles_[name] = why;
        return;
    }
    failedBundles_.erase(name);
    bundles_[name] = bundle;
    const bool isBridge = name == "bridge";
    for (const std::string& asset : bundle->GetAllAssetNames()) {
        const std::string key = GetFileName(asset, name.size());
        if (key.empty()) continue;
        // A key that is already present is overwritten, so the bundle registered last wins.
        fileMap_[key] = asset;
        // "ui/main" is also stored as "main" for game bundles. Bridge scripts get their full key
        // only, so their bare names cannot replace a game script's entry.
        if (!isBridge) {
            const auto slash = key.find_last_of('/');
            if (slash != std::string::npos) fileMap_[key.substr(slash + 1)] = asset;
        }
    }
}

std::optional<std::string> LuaLoader::ReadFile(const std::string& fileName) {
    const std::string name = lookupName(fileName);
    auto f = fileMap_.find(name);
    if (f == fileMap_.end()) return std::nullopt;
    const std::string& asset = f->second;
    const std::string bundleName = bundleOf(asset);
    if (bundleName.empty()) return std::nullopt;
    auto b = bundles_.find(bundleName);
    if (b == bundles_.end() || !b->second) return std::nullopt;
    auto text = std::dynamic_pointer_cast<engine::TextAsset>(b->second->loadAsset(asset));
    // Null means either that the load failed or that the asset is of another type; an empty
    // lastError() is taken as the second case.
    if (!text) {
        const std::string why = b->second->lastError();
        failedReads_[name] = why.empty() ? asset + " in " + b->second->path() + " is not a script" : why;
        return std::nullopt;
    }
    failedReads_.erase(name);
    std::string bytes = text->bytes();
    text->unload(); // the bytes are ours now: the asset leaves memory at once
    // The lookup name is recorded, so "Main.lua" and "main" count as one script, but "main" and
    // "ui/main" as two.
    if (bRecord) record(name);
    return bytes;
}

// Goes from the closest cause to the widest: the script's own failed read, then its bundle's
// failure, then, for an unknown name, all failed bundles in name order joined with "; ".
std::string LuaLoader::whyUnreadable(const std::string& fileName) const {
    const std::string name = lookupName(fileName);
    if (auto r = failedReads_.find(name); r != failedReads_.end()) return r->second;
    if (auto f = fileMap_.find(name); f != fileMap_.end()) {
        auto failed = failedBundles_.find(bundleOf(f->second));
        return failed == failedBundles_.end() ? std::string() : failed->second;
    }
    std::string why;
    for (const auto& [bundle, reason] : failedBundles_) why += (why.empty() ? "" : "; ") + reason;
    return why;
}

void LuaLoader::record(const std::string& name) {
    if (loadedSet_.insert(name).second) loadedOrder_.push_back(name);
}

void LuaLoader::Reload() {
    // Recording is off and the list copied, so the scripts run here neither add to the list nor
    // disturb the walk. Afterwards recording is on, whatever it was before.
    bRecord = false;
    const std::vector<std::string> names = loadedOrder_;
    for (const std::string& name : names) {
        try {
            LuaManager::DoFile(name);
        } catch (const std::exception& e) {
            HostServices::Log(e.what());
        }
    }
    bRecord = true;
}

} // namespace hearth::host
