#include "host/LuaLoader.h"

#include <filesystem>

#include "core/Log.h"
#include "engine/Bundle.h"
#include "engine/Package.h"
#include "host/HostServices.h"
#include "host/LuaManager.h"

namespace hearth::host {

namespace {
constexpr std::size_t kPrefixLength = 15; // "assets/scripts/"

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string stem(const std::string& path) {
    std::string file = path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
    const auto dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

bool isUnder(const std::string& path, const std::string& root) {
    if (root.empty() || path.find('!') != std::string::npos) return false;
    std::error_code ec;
    const auto p = std::filesystem::weakly_canonical(path, ec);
    const auto r = std::filesystem::weakly_canonical(root, ec);
    if (ec) return false;
    auto [rootEnd, pathPos] = std::mismatch(r.begin(), r.end(), p.begin(), p.end());
    return rootEnd == r.end();
}
} // namespace

LuaLoader::LuaLoader() = default;
LuaLoader::~LuaLoader() = default;

std::string LuaLoader::GetFileName(const std::string& path, std::size_t bundleNameLen) {
    const std::size_t start = bundleNameLen + 16;
    if (path.size() < bundleNameLen + 22) return {};
    return path.substr(start, path.size() - bundleNameLen - 22);
}

bool LuaLoader::acceptable(const engine::Bundle& bundle, const std::string& path) const {
    if (!isUnder(path, writableRoot_)) return true; // packaged bundles need no signature
    if (publicKey_.empty()) {
        core::Log::error("script bundle " + path +
                         " refused: downloaded script bundles need a signature, and no bundle_public_key is set");
        return false;
    }
    if (!bundle.verifySignature(publicKey_)) {
        core::Log::error("script bundle " + path + " refused: its signature is missing or does not match bundle_public_key");
        return false;
    }
    return true;
}

void LuaLoader::AddSearchBundle(const std::string& path) {
    const std::string name = lower(stem(path));
    if (engine::plainFileExists(path)) {
        if (auto it = bundles_.find(name); it != bundles_.end()) {
            if (it->second) it->second->unload(true);
            it->second = nullptr; // named but unloaded until a good bundle of that name comes
        }
    }
    std::shared_ptr<engine::Bundle> bundle = engine::Bundle::open(path);
    if (!bundle || !acceptable(*bundle, path)) {
        if (bundle) bundle->unload(true);
        return;
    }
    bundles_[name] = bundle;
    const bool isBridge = name == "bridge";
    for (const std::string& asset : bundle->GetAllAssetNames()) {
        const std::string key = GetFileName(asset, name.size());
        if (key.empty()) continue;
        fileMap_[key] = asset;
        if (!isBridge) {
            const auto slash = key.find_last_of('/');
            if (slash != std::string::npos) fileMap_[key.substr(slash + 1)] = asset;
        }
    }
}

std::optional<std::string> LuaLoader::ReadFile(const std::string& fileName) {
    std::string name = lower(fileName);
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".lua") == 0) name.resize(name.size() - 4);
    auto f = fileMap_.find(name);
    if (f == fileMap_.end()) return std::nullopt;
    const std::string& asset = f->second;
    if (asset.size() <= kPrefixLength) return std::nullopt;
    const auto slash = asset.find('/', kPrefixLength);
    const std::string bundleName = asset.substr(kPrefixLength, slash == std::string::npos ? std::string::npos : slash - kPrefixLength);
    auto b = bundles_.find(bundleName);
    if (b == bundles_.end() || !b->second) return std::nullopt;
    auto text = std::dynamic_pointer_cast<engine::TextAsset>(b->second->loadAsset(asset));
    if (!text) return std::nullopt;
    std::string bytes = text->bytes();
    text->unload(); // the bytes are ours now: the asset leaves memory at once
    if (bRecord) record(name);
    return bytes;
}

void LuaLoader::record(const std::string& name) {
    if (loadedSet_.insert(name).second) loadedOrder_.push_back(name);
}

void LuaLoader::Reload() {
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
