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
// Where a bundle was registered from decides whether it is trusted, judged on the registered path's text alone
// (never on where its links lead): only a path under the running package's asset root (`PKG!assets/`) is a
// packaged bundle. Every other bundle (the downloaded ones in the data directory, or any other file) must
// carry a valid signature from the package's `bundle_public_key`; one that does not is refused with a log
// line, as a bundle that fails to load.
//
// Why a bundle failed to register, or a script failed to read, is remembered (nothing more is logged for it
// here), so that the error of a script that cannot be found can say why: whyUnreadable().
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

    // The running package's asset root (engine::Package::assetsRoot()); bundles registered under it need no
    // signature. The loader starts with the current package's (none without one: nothing counts as packaged).
    void setPackageAssets(std::string assetsRoot) { packageAssets_ = std::move(assetsRoot); }
    // The base64 Ed25519 public key that bundles from outside the package must be signed with; empty: none
    // accepted.
    void setPublicKey(std::string base64) { publicKey_ = std::move(base64); }
    // Whether `path` names a bundle of the running package (see above).
    bool packaged(const std::string& path) const;

    // Why `fileName` reads as none, when something is known: its script's entry could not be read, its bundle
    // failed to load or was refused, or (for a name no bundle holds) which bundles failed. Empty otherwise.
    std::string whyUnreadable(const std::string& fileName) const;

private:
    void record(const std::string& name);
    // Empty when the bundle may be used; else why not (also logged).
    std::string refusal(const engine::Bundle& bundle, const std::string& path) const;

    std::map<std::string, std::shared_ptr<engine::Bundle>> bundles_;
    std::unordered_map<std::string, std::string> fileMap_;
    std::vector<std::string> loadedOrder_;
    std::unordered_set<std::string> loadedSet_;
    std::string packageAssets_, publicKey_;
    std::map<std::string, std::string> failedBundles_;                  // bundle name -> why it is not in use
    std::unordered_map<std::string, std::string> failedReads_;         // lookup name -> why its read failed
};

} // namespace hearth::host
