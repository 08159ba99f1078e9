#include "engine/asset/Bundle.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/Log.h"
#include "engine/asset/AssetTypes.h"
#include "engine/asset/Package.h"
#include "engine/asset/Signing.h"
#include "engine/asset/ZipEntryReader.h"
#include "engine/object/MainQueue.h"
#include "engine/scene/SceneCatalog.h"

namespace fs = std::filesystem;

namespace hearth::engine {

namespace {

// The engine owns open bundles (scripts hold weak handles), and the assets of bundles unloaded while keeping
// their objects: nothing else may be holding those, and their handles must stay valid.
std::vector<std::shared_ptr<Bundle>>& openList() {
    static std::vector<std::shared_ptr<Bundle>> v;
    return v;
}
std::vector<std::shared_ptr<Asset>>& keptAssets() {
    static std::vector<std::shared_ptr<Asset>> v;
    return v;
}

// libzip turns each entry's DOS time into a time_t with mktime(), and glibc's mktime() looks at the time-zone
// file again on every call unless TZ is set: opening a bundle of 1,000 entries spent three quarters of its time
// in stat(). Naming the system zone explicitly gives the same local time and lets glibc read it once. This runs
// before main(), while the process has a single thread.
[[maybe_unused]] const bool timeZonePinned = [] {
    if (!std::getenv("TZ")) ::setenv("TZ", ":/etc/localtime", 0);
    return true;
}();

std::string fileNameOf(const std::string& fullName) {
    const auto slash = fullName.find_last_of('/');
    return slash == std::string::npos ? fullName : fullName.substr(slash + 1);
}

std::string stemOf(const std::string& fileName) {
    const auto dot = fileName.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

std::string zipErrorText(int code) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    std::string text = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return text;
}

} // namespace

Bundle::~Bundle() {
    SceneCatalog::removeOwner(this);
    if (archive_) zip_discard(archive_);
}

std::shared_ptr<Bundle> Bundle::open(const std::string& path) {
    std::string why;
    auto bundle = open(path, why);
    if (!bundle) core::Log::warning("bundle: " + why);
    return bundle;
}

std::shared_ptr<Bundle> Bundle::open(const std::string& path, std::string& why) {
    auto refuse = [&](std::string text) -> std::shared_ptr<Bundle> {
        why = path + " " + text;
        return nullptr;
    };
    if (auto file = Package::fileSystemPath(path)) {
        std::error_code ec;
        if (!fs::is_regular_file(*file, ec)) return refuse(fs::exists(*file, ec) ? "is not a file" : "does not exist");
        // libzip takes an empty file for an empty archive; for a bundle it is a broken download or copy.
        if (fs::file_size(*file, ec) == 0) return refuse("is an empty file, not a bundle");
        // No whole-archive consistency pass on open (it doubles the cost of opening): each entry's header and
        // CRC are checked when it is read, and a damaged entry reads as nothing.
        int code = 0;
        zip_t* archive = zip_open(file->c_str(), ZIP_RDONLY, &code);
        if (!archive) return refuse("is not a zip archive (" + zipErrorText(code) + ")");
        return fromArchive(archive, path, nullptr);
    }
    std::string readWhy;
    auto bytes = Package::read(path, readWhy);
    if (!bytes) {
        if (readWhy.empty()) return refuse("does not exist");
        why = std::move(readWhy);
        return nullptr;
    }
    return openMemory(std::move(*bytes), path, why);
}

std::shared_ptr<Bundle> Bundle::openMemory(std::string bytes, const std::string& path) {
    std::string why;
    auto bundle = openMemory(std::move(bytes), path, why);
    if (!bundle) core::Log::warning("bundle: " + why);
    return bundle;
}

std::shared_ptr<Bundle> Bundle::openMemory(std::string bytes, const std::string& path, std::string& why) {
    if (bytes.empty()) {
        why = path + " is an empty file, not a bundle";
        return nullptr;
    }
    // The source reads the bytes in place, so they live on the heap, owned by the bundle, never moved.
    auto holder = std::make_shared<std::string>(std::move(bytes));
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_buffer_create(holder->data(), holder->size(), 0, &error);
    zip_t* archive = src ? zip_open_from_source(src, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        why = path + " is not a zip archive (" + zip_error_strerror(&error) + ")";
        if (src) zip_source_free(src);
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    return fromArchive(archive, path, std::move(holder));
}

std::shared_ptr<Bundle> Bundle::fromArchive(zip* archive, std::string path, std::shared_ptr<std::string> memory) {
    auto bundle = std::shared_ptr<Bundle>(new Bundle());
    bundle->archive_ = archive;
    bundle->memory_ = std::move(memory);
    bundle->path_ = std::move(path);
    bundle->setName(lowerStem(bundle->path_));
    bundle->index();
    openList().push_back(bundle);

    std::weak_ptr<Bundle> weak = bundle;
    for (const Entry& e : bundle->entries_) {
        if (AssetTypes::extensionOf(e.fullName) != ".scene") continue;
        SceneCatalog::add(stemOf(fileNameOf(e.fullName)), bundle.get(), [weak, name = e.fullName]() -> std::shared_ptr<SceneAsset> {
            auto b = weak.lock();
            return b ? std::dynamic_pointer_cast<SceneAsset>(b->loadAsset(name)) : nullptr;
        });
    }
    return bundle;
}

void Bundle::index() {
    int len = 0;
    if (const char* c = zip_get_archive_comment(archive_, &len, ZIP_FL_ENC_RAW)) comment_.assign(c, static_cast<std::size_t>(len));
    const zip_int64_t n = zip_get_num_entries(archive_, 0);
    entries_.reserve(static_cast<std::size_t>(n));
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!raw || !*raw) continue;
        std::string full = toLower(raw);
        if (full.back() == '/') continue; // a folder entry, not an asset
        if (byFullName_.count(full)) {
            core::Log::warning("bundle: " + path_ + " holds " + full + " twice (names differ only in case); the first is used");
            continue;
        }
        const long pos = static_cast<long>(entries_.size());
        std::string file = fileNameOf(full);
        byFullName_.emplace(full, pos);
        byStem_.try_emplace(stemOf(file), pos);
        byFileName_.try_emplace(std::move(file), pos);
        entries_.push_back(Entry{std::move(full), static_cast<unsigned long>(i)});
    }
}

long Bundle::find(const std::string& name) const {
    const std::string key = toLower(name);
    for (const auto* map : {&byFullName_, &byStem_, &byFileName_}) {
        auto it = map->find(key);
        if (it != map->end()) return it->second;
    }
    return -1;
}

std::vector<std::string> Bundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    if (!isOpen()) return names;
    names.reserve(entries_.size());
    for (const Entry& e : entries_) names.push_back(e.fullName);
    return names;
}

bool Bundle::contains(const std::string& name) const { return isOpen() && find(name) >= 0; }

std::optional<std::string> Bundle::readEntry(const std::string& fullName) const {
    auto it = byFullName_.find(toLower(fullName));
    if (it == byFullName_.end()) return std::nullopt;
    return readAt(it->second);
}

std::optional<std::string> Bundle::readAt(long pos) const {
    std::lock_guard lock(mutex_);
    if (!archive_) return std::nullopt;
    ZipEntryReader reader(archive_, "bundle: " + path_);
    auto bytes = reader.read(entries_[static_cast<std::size_t>(pos)].index);
    if (bytes)
        lastError_.clear();
    else
        core::Log::warning(lastError_ = reader.error());
    return bytes;
}

std::string Bundle::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

std::optional<std::vector<std::pair<std::string, std::string>>> Bundle::readAllEntries() const {
    std::lock_guard lock(mutex_);
    if (!archive_) return std::nullopt;
    // One reader for them all: the whole bundle counts against the total limit.
    ZipEntryReader reader(archive_, "bundle: " + path_);
    std::vector<std::pair<std::string, std::string>> out;
    const zip_int64_t n = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        auto bytes = name ? reader.read(static_cast<zip_uint64_t>(i)) : std::nullopt;
        if (!bytes) {
            lastError_ = name ? reader.error() : "bundle: " + path_ + ": entry " + std::to_string(i) + " has no name";
            core::Log::warning(lastError_);
            return std::nullopt;
        }
        out.emplace_back(name, std::move(*bytes));
    }
    return out;
}

bool Bundle::verifySignature(const std::string& publicKeyBase64) const {
    auto entries = readAllEntries();
    if (!entries) return false;
    std::vector<Signing::EntryView> views;
    views.reserve(entries->size());
    for (const auto& [name, bytes] : *entries) views.emplace_back(name, bytes);
    return Signing::verify(views, comment_, publicKeyBase64);
}

std::shared_ptr<Asset> Bundle::loadAsset(const std::string& name) {
    if (!isOpen()) return nullptr;
    const long pos = find(name);
    if (pos < 0) return nullptr;
    auto cached = loaded_.find(pos);
    if (cached != loaded_.end()) {
        // An asset released on its own (Asset::unload) is loaded afresh; one whose data was unloaded
        // (Asset::unloadData) is the same asset, reading its data again on use.
        if (!cached->second->destroyed()) return cached->second;
        loaded_.erase(cached);
    }
    const Entry& entry = entries_[static_cast<std::size_t>(pos)];
    auto bytes = readAt(pos);
    if (!bytes) return nullptr;
    auto asset = AssetTypes::load(entry.fullName, std::move(*bytes), this);
    if (!asset) return nullptr;
    asset->setName(stemOf(fileNameOf(entry.fullName)));
    asset->setReload([weak = core::ObjectRef(shared_from_this()), fullName = entry.fullName]() -> std::shared_ptr<Asset> {
        auto* bundle = weak.as<Bundle>();
        if (!bundle || !bundle->isOpen()) return nullptr;
        auto again = bundle->readEntry(fullName);
        return again ? AssetTypes::load(fullName, std::move(*again), bundle) : nullptr;
    });
    loaded_.emplace(pos, asset);
    return asset;
}

// Asynchronous work runs on the main queue rather than a worker thread: it completes in the next frame
// whatever the machine's speed, which keeps runs with a fixed frame time deterministic, and the scene
// catalog and asset caches stay main-thread only.
std::shared_ptr<BundleRequest> Bundle::openAsync(const std::string& path) {
    auto request = std::make_shared<BundleRequest>();
    MainQueue::post([request, path] { request->finish(open(path)); });
    return request;
}

std::shared_ptr<AssetRequest> Bundle::loadAssetAsync(const std::string& name) {
    auto request = std::make_shared<AssetRequest>();
    std::weak_ptr<Bundle> weak = std::static_pointer_cast<Bundle>(shared_from_this());
    MainQueue::post([request, weak, name] {
        auto bundle = weak.lock();
        request->finish(bundle ? bundle->loadAsset(name) : nullptr);
    });
    return request;
}

void Bundle::close() {
    SceneCatalog::removeOwner(this);
    std::lock_guard lock(mutex_);
    if (archive_) zip_discard(archive_);
    archive_ = nullptr;
    memory_.reset();
}

void Bundle::unload(bool unloadAllLoadedObjects) {
    auto self = shared_from_this(); // the open list may hold the last owner
    auto& kept = keptAssets();
    std::erase_if(kept, [](const auto& a) { return a->destroyed(); });
    for (auto& [pos, asset] : loaded_) {
        if (unloadAllLoadedObjects)
            asset->unload();
        else if (!asset->destroyed())
            kept.push_back(asset);
    }
    loaded_.clear();
    close();
    markDestroyed();
    std::erase_if(openList(), [this](const auto& b) { return b.get() == this; });
}

void Bundle::unloadAll(bool unloadAllLoadedObjects) {
    auto bundles = openList();
    for (auto& b : bundles) b->unload(unloadAllLoadedObjects);
}

std::vector<std::shared_ptr<Bundle>> Bundle::openBundles() { return openList(); }

std::size_t Bundle::unloadUnusedAssets() {
    std::size_t released = 0;
    for (auto& b : openList()) {
        for (auto it = b->loaded_.begin(); it != b->loaded_.end();) {
            if (it->second.use_count() == 1) {
                it->second->unload();
                it = b->loaded_.erase(it);
                ++released;
            } else {
                ++it;
            }
        }
    }
    return released;
}

} // namespace hearth::engine
