#pragma once
// The application package: the read-only content a game ships with. It is either a folder holding
// `assets/*.bundle` and `settings.json`, or a `.hpk` zip archive of such a folder.
//
// Files inside a package are addressed as `dataPath() + "!assets/NAME"`, which stands for the file
// `assets/NAME` inside the package whether it is a folder or a zip. Such a path is not a file-system path:
// plainFileExists() is false for it, so registering a packaged bundle again never unloads the copy in use.
// One package is current for the whole process; the shell opens it at start.
//
// Reads are safe from any thread (a zip package serialises access to its archive). Entries of a zip package
// are read through ZipEntryReader: one that claims or inflates to more than the settings'
// `bundle_max_total_bytes` (each such entry being a whole bundle) or `bundle_max_ratio` allow reads as nothing,
// with a warning naming the package, the entry and the limit.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct zip;

namespace hearth::engine {

class Package {
public:
    // The separator between a package's data path and the file inside its asset folder.
    static constexpr std::string_view kAssetsMarker = "!assets/";

    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Opens the package at `path` (a folder or a zip) and makes it the current one. Returns null, logs one
    // warning and leaves the current package unchanged when `path` is not a package.
    static std::shared_ptr<Package> open(const std::string& path);
    // Opens a package without making it current (null and a warning when it is not one).
    static std::shared_ptr<Package> load(const std::string& path);
    // The current package, or null before one was opened.
    static std::shared_ptr<Package> current();
    // Forgets the current package and every package opened on behalf of `!assets/` paths.
    static void closeAll();

    // The absolute path of the folder or zip file, without a trailing slash: the prefix of `!assets/` paths.
    const std::string& dataPath() const { return dataPath_; }
    bool isArchive() const { return archive_ != nullptr; }
    // The prefix of the paths of files in this package's asset folder: dataPath() + "!assets/".
    std::string assetsRoot() const { return dataPath_ + std::string(kAssetsMarker); }

    // A file by its path inside the package ("assets/lua.bundle", "settings.json"); nothing when absent, with
    // a warning when it exists but cannot be read.
    std::optional<std::string> readEntry(std::string_view inner) const;
    // The same, logging nothing; when it gives nothing for an entry that exists, `why` says why it could not
    // be read.
    std::optional<std::string> readEntry(std::string_view inner, std::string& why) const;
    bool hasEntry(std::string_view inner) const;
    // The package's settings.json text; "{}" for a package that has none (no build settings).
    std::string settingsJson() const;

    // The bytes at `path`: a `PKG!assets/NAME` path (PKG being the current package's data path or any other
    // package) or a plain file. Nothing when it does not exist or cannot be read (with a warning then).
    static std::optional<std::string> read(const std::string& path);
    // The same, logging nothing; when it gives nothing for a file that exists, `why` says why it could not be
    // read.
    static std::optional<std::string> read(const std::string& path, std::string& why);
    // Whether `path` names an existing file: `PKG!assets/NAME` paths inside their package, others on disk.
    static bool exists(const std::string& path);
    // The file-system path behind `path` when there is one: the path itself for a plain path, the file inside
    // the folder for a folder package. Nothing for a file inside a zip package (read it with read()).
    static std::optional<std::string> fileSystemPath(const std::string& path);

    // Splits `PKG!assets/NAME` into PKG and "assets/NAME"; nothing for a path without the marker.
    struct Split {
        std::string package;
        std::string inner;
    };
    static std::optional<Split> split(std::string_view path);

private:
    Package() = default;
    static std::shared_ptr<Package> packageFor(const std::string& dataPath);
    std::optional<std::string> readArchiveEntry(std::string_view inner, std::string& why) const;

    std::string dataPath_;
    zip* archive_ = nullptr; // null for a folder package
    mutable std::mutex mutex_;
};

// True when `path` is an existing regular file on disk. Always false for `PKG!assets/NAME` paths: those live
// inside a package, and callers that must tell a downloaded file from a packaged one depend on that.
bool plainFileExists(const std::string& path);

// The file name of `path` without its last extension, in lower case ("Foo/Lua.Bundle" -> "lua").
std::string lowerStem(std::string_view path);
std::string toLower(std::string s);

} // namespace hearth::engine
