#pragma once
// The one reader of script files. Every file the Lua state runs ("Main.lua", the bridge's start-up, every
// `require`) is read here, and only from script bundles: a map from lookup names (a script's path inside its
// bundle, without ".lua"; for game bundles also its bare file name) to asset names is built when a bundle is
// registered. While recording is on, each script read is remembered so that Reload() can run them all again on
// the running state.
//
// Asset names of script bundles: a 15-character folder prefix ("assets/scripts/"), the bundle name, "/", the
// script's relative path without ".lua", then ".bytes" — all lower case.
//
// Bundles registered from the writable data directory (downloaded ones) must carry a valid signature from the
// package's `bundle_public_key`; any other is refused with a log line, as a bundle that fails to load.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace hearth::engine {
class Bundle;
}

namespace hearth::host {

class LuaLoader {
public:
    LuaLoader();
    ~LuaLoader();

    void AddSearchBundle(const std::string& path);
    // The script's bytes exactly as stored, or none.
    std::optional<std::string> ReadFile(const std::string& fileName);
    // Runs every recorded script again, in first-recorded order; errors are logged and the walk goes on.
    void Reload();
    static std::string GetFileName(const std::string& path, std::size_t bundleNameLen);

    bool bRecord = false;
    // Lookup names of the scripts read while recording, in the order first recorded (a set: no repeats).
    const std::vector<std::string>& loaded() const { return loadedOrder_; }
    const std::unordered_map<std::string, std::string>& fileMap() const { return fileMap_; }
    bool hasBundle(const std::string& name) const { return bundles_.count(name) != 0; }

    // Where downloaded bundles live (the writable data directory); bundles under it need a signature.
    void setTrustedRoot(std::string writableDataDir) { writableRoot_ = std::move(writableDataDir); }
    // The base64 Ed25519 public key that downloaded script bundles must be signed with; empty: none accepted.
    void setPublicKey(std::string base64) { publicKey_ = std::move(base64); }

private:
    void record(const std::string& name);
    bool acceptable(const engine::Bundle& bundle, const std::string& path) const;

    std::map<std::string, std::shared_ptr<engine::Bundle>> bundles_;
    std::unordered_map<std::string, std::string> fileMap_;
    std::vector<std::string> loadedOrder_;
    std::unordered_set<std::string> loadedSet_;
    std::string writableRoot_, publicKey_;
};

} // namespace hearth::host
