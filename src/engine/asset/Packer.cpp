// The packer: one folder into a bundle, a game source folder into an application package, the package cache of
// `hearth run`, and key generation.
#include "engine/asset/Packer.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "core/Error.h"
#include "core/Log.h"
#include "engine/asset/BundleManifest.h"
#include "engine/asset/Package.h"
#include "engine/asset/PackerArchive.h"
#include "engine/asset/Signing.h"
#include "engine/platform/Application.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace hearth::engine {

namespace {

// Names the package layout itself uses; a game folder may not take them.
const std::set<std::string> kReserved = {"lua", "bundles"};

// Everything gathered from the source folder and checked before output is written. Bundle names
// are lower case without ".bundle", and the map sorts them, which gives the manifest its order.
struct GameSource {
    fs::path dir;
    Json game;
    std::map<std::string, PackerArchive> bundles; // bundle name -> entries
    BundleManifest::Listing listing;
};

// Returns the document once the types of its known keys are checked, so later code can read them
// with get<>() without testing again. All keys but "name" are optional.
Json readGameJson(const fs::path& src) {
    std::error_code ec;
    if (!fs::is_directory(src, ec)) throw core::Error(src.string() + " is not a folder");
    const fs::path path = src / "game.json";
    // The link test must look at the path itself, since is_regular_file() below follows symbolic
    // links.
    PackerArchive::refuseLink(path.string());
    if (!fs::is_regular_file(path, ec))
        throw core::Error(src.string() + " is not a game source folder: game.json is missing (it names the game and its settings)");
    auto text = Package::read(path.string());
    if (!text) throw core::Error("cannot read " + path.string());
    Json game;
    try {
        game = Json::parse(*text);
    } catch (const Json::exception& e) {
        throw core::Error(path.string() + ": invalid JSON: " + e.what());
    }
    // Always throws, so each check may rely on the ones before it having passed.
    auto bad = [&](const std::string& what) { throw core::Error(path.string() + ": " + what); };
    if (!game.is_object()) bad("expected a JSON object");
    // The order matters: operator[] on a missing key would insert null, and get<std::string>()
    // throws on other types.
    if (!game.contains("name") || !game["name"].is_string() || game["name"].get<std::string>().empty())
        bad("\"name\" must be a non-empty string");
    if (auto problem = Application::gameNameProblem(game["name"].get<std::string>()))
        bad("\"name\" names the game's data folder, so it cannot " + *problem);
    if (game.contains("version") && !game["version"].is_string() && !game["version"].is_number())
        bad("\"version\" must be a string");
    if (game.contains("settings") && !game["settings"].is_object()) bad("\"settings\" must be an object");
    if (game.contains("boot_scene") && !game["boot_scene"].is_string()) bad("\"boot_scene\" must be a string");
    if (game.contains("bundles")) {
        if (!game["bundles"].is_object()) bad("\"bundles\" must map bundle names to lists of bundle names");
        // Just the shape is checked here. Whether the named bundles exist is known once
        // readSource() has collected them.
        for (const auto& [name, deps] : game["bundles"].items()) {
            if (!deps.is_array()) bad("the dependencies of bundle '" + name + "' must be a list of bundle names");
            for (const Json& d : deps) {
                if (!d.is_string()) bad("the dependencies of bundle '" + name + "' must be a list of bundle names");
            }
        }
    }
    return game;
}

void addBundle(GameSource& g, const std::string& name, PackerArchive archive, const std::string& from) {
    // try_emplace keeps the first bundle when the name is taken. Folders "UI" and "ui" both arrive
    // as "ui", so the second one throws where it would otherwise be lost.
    if (!g.bundles.try_emplace(name, std::move(archive)).second)
        throw core::Error("two bundles are named " + name + " (the second from " + from + ")");
}

// Collects the scripts, then the bundle folders, then the extra bundles, and resolves dependencies
// last, because a dependency may name a bundle from any of these sources.
GameSource readSource(const std::string& srcDir, const PackageOptions& options) {
    GameSource g;
    g.dir = fs::path(srcDir);
    g.game = readGameJson(g.dir);
    std::error_code ec;

    const fs::path lua = g.dir / "lua";
    PackerArchive::refuseLink(lua.string());
    // A missing lua folder becomes an empty archive, so it is reported by the same error as a
    // missing first script. The test uses the name the script has inside the bundle.
    PackerArchive scripts = fs::is_directory(lua, ec) ? PackerArchive::fromFolder(lua.string(), "lua") : PackerArchive();
    if (!scripts.contains("assets/scripts/lua/main.bytes"))
        throw core::Error((lua / "Main.lua").string() + " is missing: the game's first script sits at the root of lua/");
    addBundle(g, "lua", std::move(scripts), lua.string());

    const fs::path folders = g.dir / "bundles";
    PackerArchive::refuseLink(folders.string());
    if (fs::is_directory(folders, ec)) {
        for (const auto& entry : fs::directory_iterator(folders, ec)) {
            const std::string folder = entry.path().filename().string();
            // Hidden entries are passed over silently, before the link test and the warning about
            // stray files.
            if (folder.starts_with(".")) continue;
            PackerArchive::refuseLink(entry.path().string());
            if (!entry.is_directory(ec)) {
                core::Log::warning("package: " + entry.path().string() + " is not a folder; only folders become bundles");
                continue;
            }
            const std::string name = toLower(folder);
            // A folder "bundles" would become bundles.bundle, the very file the dependency
            // manifest is written to, and "lua" would clash with the scripts.
            if (kReserved.count(name)) throw core::Error(entry.path().string() + ": the bundle name " + name + " is reserved");
            addBundle(g, name, PackerArchive::fromFolder(entry.path().string(), name), entry.path().string());
        }
    }
    // Extra bundles pass the same name checks and addBundle(), so they can add to the folders'
    // bundles but not replace one.
    for (const auto& [rawName, entries] : options.extraBundles) {
        const std::string name = toLower(rawName);
        if (kReserved.count(name)) throw core::Error("the extra bundle name " + name + " is reserved");
        PackerArchive archive;
        for (const auto& [entry, bytes] : entries) archive.addBytes(toLower(entry), bytes, "extra bundle " + name + ": " + entry);
        addBundle(g, name, std::move(archive), "the extra bundles");
    }

    // Dependencies: every name must be a bundle of the package, and they may not form a cycle.
    std::map<std::string, std::vector<std::string>> deps;
    if (g.game.contains("bundles")) {
        for (const auto& [rawName, list] : g.game["bundles"].items()) {
            // Names are matched in lower case: "UI": ["Common"] is stored as "ui" needing
            // "common". Error messages keep the spelling of game.json.
            const std::string name = toLower(rawName);
            if (!g.bundles.count(name))
                throw core::Error("game.json: bundle '" + rawName + "' is listed with dependencies but does not exist (no bundles/" + rawName + " folder)");
            for (const Json& d : list) {
                const std::string dep = toLower(d.get<std::string>());
                if (!g.bundles.count(dep))
                    throw core::Error("game.json: bundle '" + rawName + "' depends on '" + d.get<std::string>() + "', which does not exist");
                // The walk below would also find this, as "ui -> ui"; testing it here gives the
                // plainer message.
                if (dep == name) throw core::Error("game.json: bundle '" + rawName + "' depends on itself");
                deps[name].push_back(dep);
            }
        }
    }
    std::map<std::string, int> state; // 1 visiting, 2 done
    // Walks the dependencies depth first; meeting a bundle that is still being visited means a
    // cycle. `path` holds the way from the starting bundle to the current one.
    std::function<void(const std::string&, std::vector<std::string>&)> visit = [&](const std::string& n, std::vector<std::string>& path) {
        // A finished bundle is not walked again, so one shared by many others costs one walk.
        if (state[n] == 2) return;
        // The name is pushed before the test so that the message shows the closing step: a needing
        // b and b needing a gives "a -> b -> a".
        path.push_back(n);
        if (state[n] == 1) {
            std::string cycle;
            for (const auto& p : path) cycle += (cycle.empty() ? "" : " -> ") + p;
            throw core::Error("game.json: bundle dependencies form a cycle: " + cycle);
        }
        state[n] = 1;
        // For a bundle without dependencies deps[n] inserts an empty list. Insertions into a
        // std::map leave references valid, so the loops of outer calls go on undisturbed.
        for (const auto& d : deps[n]) visit(d, path);
        state[n] = 2;
        path.pop_back();
    };
    for (const auto& [name, archive] : g.bundles) {
        std::vector<std::string> path;
        visit(name, path);
    }

    // Bundles without dependencies are listed too, with an empty list, because the manifest names
    // every bundle. Dependencies keep the order of game.json.
    for (const auto& [name, archive] : g.bundles) {
        std::vector<std::string> files;
        for (const auto& d : deps[name]) files.push_back(d + ".bundle");
        g.listing.emplace_back(name + ".bundle", std::move(files));
    }
    return g;
}

// Starts from the "settings" object and then writes the top-level name, version and boot scene
// over it, so those win over equal keys inside "settings".
std::string settingsText(const GameSource& g, const PackageOptions& options) {
    Json settings = g.game.value("settings", Json::object());
    settings["name"] = g.game["name"];
    if (g.game.contains("version")) settings["version"] = g.game["version"];
    if (g.game.contains("boot_scene")) settings["boot_scene"] = g.game["boot_scene"];
    // A public key already present in the settings is kept, even when a signing key is given.
    if (options.signingKeyPath && !settings.contains("bundle_public_key"))
        settings["bundle_public_key"] = Signing::publicKeyOf(*options.signingKeyPath);
    return settings.dump(2) + "\n";
}

// Writes the package's files under `dir` (which exists and is empty).
void writePackageFiles(const GameSource& g, const fs::path& dir, const PackageOptions& options) {
    const fs::path assets = dir / "assets";
    fs::create_directories(assets);
    for (const auto& [name, archive] : g.bundles) archive.write((assets / (name + ".bundle")).string(), options.signingKeyPath);
    PackerArchive manifest;
    manifest.addBytes(BundleManifest::kEntryName, BundleManifest::toJson(g.listing), "the dependency manifest");
    // The manifest is a bundle of its own, signed with the same key as the others.
    manifest.write((assets / "bundles.bundle").string(), options.signingKeyPath);
    std::ofstream out(dir / "settings.json", std::ios::trunc);
    out << settingsText(g, options);
    // A failed open and a failed write both leave the stream in a failed state, so this one test
    // covers both.
    if (!out.flush()) throw core::Error("cannot write " + (dir / "settings.json").string());
}

// Guards packageGame(), which deletes the folder it replaces: a non-empty folder qualifies when it
// has the manifest bundle or settings.json.
bool looksLikePackage(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_empty(dir, ec)) return true;
    return fs::is_regular_file(dir / "assets" / "bundles.bundle", ec) || fs::is_regular_file(dir / "settings.json", ec);
}

std::string hexOf(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // The bytes must be unsigned: a negative char would give a negative index into digits. The
    // byte 0xA7 becomes "a7".
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Deletes its path when the scope ends, also when an exception passes through. Clearing `path`
// cancels that. Errors are swallowed because a destructor must not throw.
struct RemoveOnExit {
    fs::path path;
    ~RemoveOnExit() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

} // namespace

std::size_t packBundle(const std::string& dir, const std::string& name, const std::string& outFile,
                       const std::optional<std::string>& signingKeyPath) {
    PackerArchive archive = PackerArchive::fromFolder(dir, name, outFile);
    // The bundle is still written when the names differ. "UI" packed to "out/ui.bundle" matches,
    // because both sides are compared in lower case.
    if (lowerStem(outFile) != toLower(name))
        core::Log::warning("pack: " + outFile + " is not named " + toLower(name) +
                           ".bundle; scripts in it are found only when the file is named after the bundle");
    archive.write(outFile, signingKeyPath);
    return archive.size();
}

std::string generateKeyPair(const std::string& privateKeyPath) { return Signing::generateKeyPair(privateKeyPath); }

void packageGame(const std::string& srcDir, const std::string& outPath, const PackageOptions& options) {
    // The source is read and checked in full before the output path is touched, so a bad source
    // leaves an existing package as it was.
    const GameSource g = readSource(srcDir, options);
    std::error_code ec;
    fs::path out = fs::path(outPath).lexically_normal();
    if (!out.has_filename()) out = out.parent_path(); // "out/demo/" names the folder out/demo
    if (out.empty()) throw core::Error("no output path given");
    // The extension alone decides the form: "demo.hpk" or "demo.HPK" becomes a zip, anything else
    // a folder.
    const bool zipped = toLower(out.extension().string()) == ".hpk";
    if (fs::exists(out, ec)) {
        if (zipped && !fs::is_regular_file(out, ec)) throw core::Error(outPath + " exists and is not a file; refusing to replace it");
        if (!zipped && (!fs::is_directory(out, ec) || !looksLikePackage(out)))
            throw core::Error(outPath + " exists and is not an application package; refusing to replace it");
    }
    // An error is not tested here, because creating the staging folder in the same place throws if
    // the parent is missing.
    if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);

    // Everything is built in a staging folder beside the output and moved into place at the end.
    RemoveOnExit stage{PackerArchive::temporaryPath(out.string())};
    // The staging folder has to sit on the same file system as the output, or the rename at the
    // end would fail.
    fs::create_directories(stage.path);
    writePackageFiles(g, stage.path, options);

    // Staged files go into the archive under paths relative to the staging folder, such as
    // "assets/ui.bundle". On return the staging folder is deleted by `stage`.
    if (zipped) {
        PackerArchive package;
        for (const auto& entry : fs::recursive_directory_iterator(stage.path)) {
            if (entry.is_regular_file())
                package.addFile(entry.path().lexically_relative(stage.path).generic_string(), entry.path().string());
        }
        package.write(out.string());
        return;
    }
    // A non-empty folder cannot be renamed over, so the previous package is moved aside first.
    // When the new one is in place, this object deletes the old one on return.
    RemoveOnExit old;
    if (fs::exists(out, ec)) {
        old.path = PackerArchive::temporaryPath(out.string());
        fs::rename(out, old.path, ec);
        if (ec) throw core::Error("cannot replace " + outPath + ": " + ec.message());
    }
    fs::rename(stage.path, out, ec);
    if (ec) {
        std::error_code back;
        // Puts the previous package back. old.path is cleared even if that fails, so the old
        // content then survives under its temporary name and is not deleted.
        if (!old.path.empty()) fs::rename(old.path, out, back);
        old.path.clear();
        throw core::Error("cannot write " + outPath + ": " + ec.message());
    }
    // The staging folder now is the output, so there is nothing left to delete under its old name.
    stage.path.clear();
}

// Returns the path of a package folder in the user's cache and repacks when the fingerprint of its
// inputs has changed. The steps are: fingerprint the inputs, take the lock, compare the stamp,
// pack, write the new stamp.
std::string packageCached(const std::string& srcDir, const PackageOptions& options) {
    std::error_code ec;
    // Resolving links and relative parts makes different spellings of one source folder share a
    // cache folder.
    const fs::path src = fs::weakly_canonical(srcDir, ec);
    if (ec || !fs::is_directory(src, ec)) throw core::Error(srcDir + " is not a folder");

    fs::path root;
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        root = fs::path(xdg) / "hearth" / "packages";
    else if (const char* home = std::getenv("HOME"); home && *home)
        root = fs::path(home) / ".cache" / "hearth" / "packages";
    else
        throw core::Error("no cache folder: neither XDG_CACHE_HOME nor HOME is set");

    // What the package is built from: the files that packageGame reads, by path, size and time, plus what
    // the caller adds. Hashed with the same canonical digest bundles are signed over.
    std::vector<std::pair<std::string, std::string>> facts{{"source", src.string()}};
    // Adds one fact per file, such as "file:lua/Main.lua" with "size:time". File contents are not
    // read, which keeps the check quick for large games.
    auto note = [&](const fs::path& p) {
        const auto size = fs::file_size(p, ec);
        const auto time = fs::last_write_time(p, ec).time_since_epoch().count();
        facts.emplace_back("file:" + p.lexically_relative(src).generic_string(), std::to_string(size) + ":" + std::to_string(time));
    };
    if (fs::is_regular_file(src / "game.json", ec)) note(src / "game.json");
    for (const char* folder : {"lua", "bundles"}) {
        if (!fs::is_directory(src / folder, ec)) continue;
        // The path is part of each fact, so adding, removing or renaming a file changes the
        // fingerprint as an edit does.
        for (const auto& entry : fs::recursive_directory_iterator(src / folder, ec)) {
            if (entry.is_regular_file(ec)) note(entry.path());
        }
    }
    for (const auto& [name, entries] : options.extraBundles) {
        // Extra bundles exist in memory and have no file time, so their bytes go in whole.
        for (const auto& [entry, bytes] : entries) facts.emplace_back("extra:" + name + "/" + entry, bytes);
    }
    // The key's content is used, so a new key stored at the same path causes a repack. If it
    // cannot be read, its path takes its place.
    if (options.signingKeyPath) facts.emplace_back("key", Package::read(*options.signingKeyPath).value_or(*options.signingKeyPath));
    std::vector<Signing::EntryView> views(facts.begin(), facts.end());
    const std::string fingerprint = hexOf(Signing::digest(views));

    // One cache folder per source folder, named so that a person can tell which game it holds.
    const std::string pathHash = hexOf(Signing::digest({{"source", src.string()}})).substr(0, 12);
    std::string label = src.filename().string();
    // "My Game!" becomes "My_Game_". Dots are replaced too, so the cache path cannot end in ".hpk"
    // and packageGame() writes a folder here.
    for (char& c : label) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    }
    const fs::path package = root / (label + "-" + pathHash);
    const fs::path stamp = root / (label + "-" + pathHash + ".stamp");

    // Runs of the same game that start together (a swarm, parallel tests) take turns: the first packs, the
    // others find its stamp. Without the lock one run moves the folder away while another fills it.
    fs::create_directories(root, ec);
    // The lock has a file of its own beside the package, because the package folder is renamed and
    // deleted while the lock is held.
    const fs::path lockPath = root / (label + "-" + pathHash + ".lock");
    // Held until the function returns or throws, so it covers both the stamp check and the
    // packing. O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor and with
    // it the lock.
    struct Lock {
        int fd;
        ~Lock() {
            if (fd >= 0) ::close(fd); // closing releases the lock
        }
    } lock{::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)};
    if (lock.fd < 0) throw core::Error("cannot open " + lockPath.string() + ": " + std::strerror(errno));
    // Blocks until the other run is done; a signal may interrupt the wait, which then starts
    // again.
    while (::flock(lock.fd, LOCK_EX) != 0) {
        if (errno != EINTR) throw core::Error("cannot lock " + lockPath.string() + ": " + std::strerror(errno));
    }

    // The stamp is read after the lock is taken, since another run may have written it during the
    // wait. The manifest bundle is checked as well, so a stamp whose package folder was deleted
    // does not count.
    auto stored = Package::read(stamp.string());
    if (stored && *stored == fingerprint && fs::is_regular_file(package / "assets" / "bundles.bundle", ec)) return package.string();

    // The stamp follows the finished package: if packing fails or the process dies in between, the
    // old stamp does not match and the next run packs again.
    packageGame(src.string(), package.string(), options);
    const std::string temp = PackerArchive::temporaryPath(stamp.string());
    {
        // The inner scope closes the stream before the rename, which puts the complete stamp in
        // place in one step.
        std::ofstream out(temp, std::ios::trunc);
        out << fingerprint;
        if (!out.flush()) throw core::Error("cannot write " + stamp.string());
    }
    fs::rename(temp, stamp, ec);
    if (ec) throw core::Error("cannot write " + stamp.string() + ": " + ec.message());
    return package.string();
}

} // namespace hearth::engine
