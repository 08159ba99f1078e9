#pragma once
// An asset bundle: a zip archive whose entry paths are the full names of its assets in lower case
// ("assets/ui/title.png", "assets/scripts/lua/main.bytes"). The extension picks the asset type through
// AssetTypes. Assets load by full name, or by file name without extension (the first such entry in archive
// order), in any letter case; each loaded asset is cached, so one name gives one object while the bundle is
// open.
//
// Bundles are engine objects and the engine owns every open bundle until it is unloaded: scripts and host
// code may hold weak handles, and an unloaded bundle is missing to them. Opening one adds its scenes to the
// scene catalog; unloading removes them.
//
// A file that is missing, empty, truncated or not a zip opens as no bundle, with one warning in the log.
// Entries are read through ZipEntryReader, so one whose header claims, or whose data inflates to, more than
// the bundle limits of the settings reads as nothing, with a warning naming the bundle, the entry and the
// limit.
// Main thread only, except reading entries (readEntry), which is safe from any thread.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/asset/Asset.h"
#include "engine/object/AsyncOperation.h"
#include "engine/object/EngineObject.h"

struct zip;

namespace hearth::engine {

class Bundle;

// The open of a bundle, completing in a later frame; bundle() is null when the file is not a bundle.
class BundleRequest : public AsyncOperation {
public:
    const std::shared_ptr<Bundle>& bundle() const { return bundle_; }
    void finish(std::shared_ptr<Bundle> b) {
        bundle_ = std::move(b);
        complete();
    }

private:
    std::shared_ptr<Bundle> bundle_;
};

// The load of one asset, completing in a later frame; asset() is null when there is no such asset.
class AssetRequest : public AsyncOperation {
public:
    const std::shared_ptr<Asset>& asset() const { return asset_; }
    void finish(std::shared_ptr<Asset> a) {
        asset_ = std::move(a);
        complete();
    }

private:
    std::shared_ptr<Asset> asset_;
};

class Bundle : public EngineObject {
public:
    ~Bundle() override;

    // Opens the bundle at `path`: a plain file or a `PKG!assets/NAME` path inside the application package.
    static std::shared_ptr<Bundle> open(const std::string& path);
    // The same, logging nothing; when it opens no bundle, `why` says what is wrong with the file (the text of
    // the warning the overloads without it log).
    static std::shared_ptr<Bundle> open(const std::string& path, std::string& why);
    // Opens a bundle from bytes already in memory; `path` names it in log lines and path().
    static std::shared_ptr<Bundle> openMemory(std::string bytes, const std::string& path);
    static std::shared_ptr<Bundle> openMemory(std::string bytes, const std::string& path, std::string& why);
    // Starts opening `path`; the request completes during a later MainQueue::runPending().
    static std::shared_ptr<BundleRequest> openAsync(const std::string& path);
    // Unloads every open bundle (at shutdown, and between tests).
    static void unloadAll(bool unloadAllLoadedObjects);
    // Releases every loaded asset of the open bundles that nothing but the bundle's own cache owns (weak
    // references, such as scripts' handles, do not keep an asset); returns how many. The next load of such a
    // name reads it again.
    static std::size_t unloadUnusedAssets();
    // The bundles that are open now, in the order they were opened.
    static std::vector<std::shared_ptr<Bundle>> openBundles();

    // The path the bundle was opened from.
    const std::string& path() const { return path_; }
    bool isOpen() const { return archive_ != nullptr; }

    // Full names of the assets in archive order (directories and anything that is not an asset left out).
    std::vector<std::string> GetAllAssetNames() const;
    // Whether `name` (full name, file name, or file name without extension, any case) names an asset here.
    bool contains(const std::string& name) const;
    // The asset, loaded once and cached; null when the bundle has no such asset or it cannot be read.
    std::shared_ptr<Asset> loadAsset(const std::string& name);
    // Starts loading `name`; the request completes during a later MainQueue::runPending().
    std::shared_ptr<AssetRequest> loadAssetAsync(const std::string& name);
    // Closes the bundle. With `unloadAllLoadedObjects` every asset loaded from it becomes missing; without,
    // they stay alive (the engine keeps them). Either way its scenes leave the scene catalog.
    void unload(bool unloadAllLoadedObjects);

    // The raw bytes of an entry by its full name (any case); for loaders that read companion entries.
    std::optional<std::string> readEntry(const std::string& fullName) const;
    // Every entry as stored (exact names, with contents), for signature checks. Nothing when one fails.
    std::optional<std::vector<std::pair<std::string, std::string>>> readAllEntries() const;
    // True only when the bundle carries an intact signature made by the key whose raw 32 bytes `publicKeyBase64`
    // encodes.
    bool verifySignature(const std::string& publicKeyBase64) const;
    // Why the last entry read failed (the text of its warning); empty when the last read went well.
    std::string lastError() const;

private:
    Bundle() = default;
    static std::shared_ptr<Bundle> fromArchive(zip* archive, std::string path, std::shared_ptr<std::string> memory);
    void index();
    // The entry index for a name in any of the accepted forms; -1 when there is none.
    long find(const std::string& name) const;
    std::optional<std::string> readAt(long pos) const;
    void close();

    std::string path_;
    std::shared_ptr<std::string> memory_; // the archive's bytes when opened from memory (libzip reads them in place)
    zip* archive_ = nullptr;
    mutable std::mutex mutex_; // guards archive_ reads

    struct Entry {
        std::string fullName; // lower case
        unsigned long index;  // in the archive
    };
    std::vector<Entry> entries_;                       // assets in archive order
    std::unordered_map<std::string, long> byFullName_; // -> position in entries_
    std::unordered_map<std::string, long> byFileName_; // "title.png" -> first position
    std::unordered_map<std::string, long> byStem_;     // "title" -> first position
    std::map<long, std::shared_ptr<Asset>> loaded_;    // position -> asset
    std::string comment_;                              // the archive comment (where a signature lives)
    mutable std::string lastError_;                    // guarded by mutex_
};

} // namespace hearth::engine
