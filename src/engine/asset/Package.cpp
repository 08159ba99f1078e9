/*
 * Reads files from a folder or a zip archive through one path scheme and keeps a process-wide
 * registry of opened packages. A path with the "!assets/" marker is split: packageFor() finds or
 * opens the package on the left and readEntry() reads the part on the right, while other paths go
 * straight to disk. registryMutex guards the current package and the map of others; each package's
 * own mutex_ guards its libzip handle, which must not be used by two threads at once.
 */
#include "engine/asset/Package.h"

#include <zip.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "core/Log.h"
#include "engine/asset/ZipEntryReader.h"

namespace fs = std::filesystem;

namespace hearth::engine {

namespace {

// Hold this while using the references that currentPackage() and otherPackages() return.
std::mutex registryMutex;
std::shared_ptr<Package>& currentPackage() {
    static std::shared_ptr<Package> p;
    return p;
}
// Packages opened because a `!assets/` path named one that is not current; kept so each is opened once.
std::map<std::string, std::shared_ptr<Package>>& otherPackages() {
    static std::map<std::string, std::shared_ptr<Package>> m;
    return m;
}

// Produces the registry key, so different spellings meet: with /work as the current folder,
// "pkg/./demo/" and "/work/pkg/demo" both give "/work/pkg/demo". The work is lexical: symbolic
// links are not resolved, so a link and its target count as two packages.
std::string normalise(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec) p = fs::path(path);
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// An inner path may not leave the package: no absolute paths and no ".." steps.
bool safeInner(std::string_view inner) {
    if (inner.empty() || inner.front() == '/') return false;
    // Whole path steps are compared, so "a..b" passes, while "assets/../x" is refused even though
    // it would stay inside.
    for (const auto& part : fs::path(inner)) {
        if (part == "..") return false;
    }
    return true;
}

std::optional<std::string> readPlainFile(const std::string& path) {
    std::error_code ec;
    // This test comes first because opening a folder as a stream can succeed on Linux.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    // For an empty file nothing is inserted and `out` is marked failed, but its text is still
    // returned: an empty string, which differs from nothing.
    out << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(out).str();
}

} // namespace

// ASCII only, as asset names are matched: bytes of other scripts pass through unchanged.
std::string toLower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    }
    return s;
}

std::string lowerStem(std::string_view path) {
    // Splitting at '!' as well as '/' means a package marker cannot end up in the stem. A dot in
    // first place is no extension, so ".hidden" stays whole.
    const auto slash = path.find_last_of("/!");
    std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = file.find_last_of('.');
    if (dot != std::string_view::npos && dot != 0) file = file.substr(0, dot);
    return toLower(std::string(file));
}

Package::~Package() {
    if (archive_) zip_discard(archive_);
}

std::shared_ptr<Package> Package::load(const std::string& path) {
    std::error_code ec;
    // The constructor is private, which is why make_shared cannot be used here.
    auto package = std::shared_ptr<Package>(new Package());
    package->dataPath_ = normalise(path);
    if (fs::is_directory(path, ec)) {
        if (!fs::is_directory(fs::path(path) / "assets", ec)) {
            core::Log::warning("package: " + path + " is a folder without an assets folder, not an application package");
            return nullptr;
        }
        return package;
    }
    if (!fs::is_regular_file(path, ec)) {
        core::Log::warning("package: " + path + " does not exist");
        return nullptr;
    }
    // An empty file is a valid empty archive to libzip, but it is no package.
    if (fs::file_size(path, ec) == 0) {
        core::Log::warning("package: " + path + " is an empty file, not an application package");
        return nullptr;
    }
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        core::Log::warning("package: " + path + " is not a zip archive (" + zip_error_strerror(&ze) + ")");
        zip_error_fini(&ze);
        return nullptr;
    }
    package->archive_ = archive;
    // From here on the package owns the archive, so the early return below closes it through the
    // destructor. Zip files need not list folders as entries of their own, so any name under
    // "assets/" counts.
    bool hasAssets = false;
    const zip_int64_t n = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < n && !hasAssets; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        hasAssets = name && std::string_view(name).starts_with("assets/");
    }
    if (!hasAssets) {
        core::Log::warning("package: " + path + " holds no assets folder, not an application package");
        return nullptr;
    }
    return package;
}

std::shared_ptr<Package> Package::open(const std::string& path) {
    // Loading happens before the lock is taken, and a failure returns before the registry is
    // touched.
    auto package = load(path);
    if (!package) return nullptr;
    std::lock_guard lock(registryMutex);
    currentPackage() = package;
    // Drops a copy opened earlier for the same path, so the registry holds one object per package.
    // Whoever still holds the old pointer keeps it alive.
    otherPackages().erase(package->dataPath_);
    return package;
}

std::shared_ptr<Package> Package::current() {
    std::lock_guard lock(registryMutex);
    return currentPackage();
}

void Package::closeAll() {
    std::lock_guard lock(registryMutex);
    currentPackage().reset();
    otherPackages().clear();
}

std::shared_ptr<Package> Package::packageFor(const std::string& dataPath) {
    const std::string key = normalise(dataPath);
    {
        std::lock_guard lock(registryMutex);
        if (currentPackage() && currentPackage()->dataPath_ == key) return currentPackage();
        auto it = otherPackages().find(key);
        if (it != otherPackages().end()) return it->second;
    }
    // The file is opened without the lock, so two threads may both load the same package;
    // try_emplace keeps the first and gives it to both. A failed load is not remembered, so the
    // next call tries again.
    auto package = load(dataPath);
    if (!package) return nullptr;
    std::lock_guard lock(registryMutex);
    return otherPackages().try_emplace(key, package).first->second;
}

std::optional<std::string> Package::readArchiveEntry(std::string_view inner, std::string& why) const {
    std::lock_guard lock(mutex_);
    const std::string name(inner);
    const zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
    // `why` is left empty for an absent entry, which is how callers tell it from one that cannot
    // be read.
    if (index < 0) return std::nullopt;
    // A package's files are whole bundles (and its settings): each is held to a bundle's total.
    ZipEntryReader::Limits limits = ZipEntryReader::limitsFromSettings();
    // Lifting the limit per entry leaves the total and the ratio as the limits in force.
    limits.maxEntryBytes = UINT64_MAX;
    ZipEntryReader reader(archive_, "package: " + dataPath_, limits);
    auto bytes = reader.read(static_cast<zip_uint64_t>(index));
    if (!bytes) why = reader.error();
    return bytes;
}

std::optional<std::string> Package::readEntry(std::string_view inner) const {
    std::string why;
    auto bytes = readEntry(inner, why);
    if (!bytes && !why.empty()) core::Log::warning(why);
    return bytes;
}

std::optional<std::string> Package::readEntry(std::string_view inner, std::string& why) const {
    if (!safeInner(inner)) return std::nullopt;
    if (archive_) return readArchiveEntry(inner, why);
    return readPlainFile((fs::path(dataPath_) / inner).string());
}

bool Package::hasEntry(std::string_view inner) const {
    if (!safeInner(inner)) return false;
    if (archive_) {
        std::lock_guard lock(mutex_);
        const std::string name(inner);
        return zip_name_locate(archive_, name.c_str(), 0) >= 0;
    }
    std::error_code ec;
    return fs::is_regular_file(fs::path(dataPath_) / inner, ec);
}

std::string Package::settingsJson() const {
    // An absent and an unreadable settings file both give "{}".
    auto text = readEntry("settings.json");
    return text ? std::move(*text) : std::string("{}");
}

std::optional<Package::Split> Package::split(std::string_view path) {
    const auto at = path.find(kAssetsMarker);
    if (at == std::string_view::npos) return std::nullopt;
    // The first marker counts, and just the '!' is dropped: "/g/demo.hpk!assets/ui.bundle" splits
    // at 11 into "/g/demo.hpk" and "assets/ui.bundle".
    return Split{std::string(path.substr(0, at)), std::string(path.substr(at + 1))};
}

std::optional<std::string> Package::read(const std::string& path) {
    std::string why;
    auto bytes = read(path, why);
    if (!bytes && !why.empty()) core::Log::warning(why);
    return bytes;
}

std::optional<std::string> Package::read(const std::string& path, std::string& why) {
    if (auto parts = split(path)) {
        auto package = packageFor(parts->package);
        if (!package) return std::nullopt;
        return package->readEntry(parts->inner, why);
    }
    return readPlainFile(path);
}

bool Package::exists(const std::string& path) {
    // Asking about a packaged file may open its package, which then stays in the registry.
    if (auto parts = split(path)) {
        auto package = packageFor(parts->package);
        return package && package->hasEntry(parts->inner);
    }
    return plainFileExists(path);
}

// The result is where the file would be; whether it exists is not checked.
std::optional<std::string> Package::fileSystemPath(const std::string& path) {
    auto parts = split(path);
    if (!parts) return path;
    auto package = packageFor(parts->package);
    if (!package || package->archive_ || !safeInner(parts->inner)) return std::nullopt;
    return (fs::path(package->dataPath_) / parts->inner).string();
}

bool plainFileExists(const std::string& path) {
    // The marker is tested before the disk, so even a real file whose path contains "!assets/" is
    // not plain.
    if (Package::split(path)) return false;
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

} // namespace hearth::engine
