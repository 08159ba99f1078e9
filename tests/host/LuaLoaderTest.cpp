/*
 * Checks which scripts a loader finds in its registered bundles, under which names, and which
 * bundles it refuses. Each test packs small text files into real bundles on disk, registers them
 * with AddSearchBundle and reads scripts back with ReadFile, where an empty result means
 * unreadable. A bundle registered by a path under the running package's assets root needs no
 * signature; one registered by another path must be signed with the key given to setPublicKey. For
 * that reason the package is opened before any loader is made, and the key is set before signed
 * bundles are added.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "core/Error.h"
#include "core/Log.h"
#include "engine/asset/Bundle.h"
#include "engine/asset/Package.h"
#include "engine/asset/Packer.h"
#include "engine/asset/PackerArchive.h"
#include "engine/object/Engine.h"
#include "engine/platform/Settings.h"
#include "host/LuaLoader.h"
#include "host/LuaManager.h"

using namespace hearth;
namespace fs = std::filesystem;

namespace {

// Gives each test its own folder with an opened package in it, and a helper that packs bundles
// into the package or elsewhere.
class LuaLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep test programs running side by side out of each
        // other's folders.
        root = fs::temp_directory_path() / ("hearth-loader-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "pkg" / "assets");
        // The running package: loaders made from now on take its bundles for packaged ones.
        ASSERT_TRUE(engine::Package::open((root / "pkg").string()));
    }
    void TearDown() override {
        // Engine state and settings are shared by the whole process, so both are reset here;
        // otherwise one test's entry limit would carry over to the next.
        engine::Engine::instance().reset();
        engine::Settings::clear();
        fs::remove_all(root);
    }

    // Packs the files {relative path -> text} as the bundle `name`, into `dir`; returns the path to register
    // it by. Without `dir` it is a bundle of the running package.
    std::string bundle(const std::string& name, const std::map<std::string, std::string>& files,
                       const fs::path& dir = {}, std::optional<std::string> key = std::nullopt) {
        // The counter gives a fresh source folder even when a test packs the same name twice, so
        // files from the earlier bundle cannot slip into the later one.
        const fs::path src = root / ("src-" + name + "-" + std::to_string(counter++));
        for (const auto& [rel, text] : files) {
            fs::create_directories((src / rel).parent_path());
            // The temporary stream is closed at the end of this statement, so the text is on disk
            // before the folder is packed.
            std::ofstream(src / rel) << text;
        }
        const fs::path out = (dir.empty() ? root / "pkg" / "assets" : dir) / (name + ".bundle");
        fs::create_directories(out.parent_path());
        engine::packBundle(src.string(), name, out.string(), key);
        // The two forms of path matter: the same file counts as packaged when named through the
        // assets root, but not by its plain path.
        return dir.empty() ? engine::Package::current()->assetsRoot() + name + ".bundle" : out.string();
    }

    fs::path root;
    int counter = 0;
};

} // namespace

TEST_F(LuaLoaderTest, LookupNamesFromTheAssetLayout) {
    // The number matches the length of the folder after assets/scripts/, 3 for lua and 6 for
    // bridge. That folder and the extension are dropped, which leaves the lookup name.
    EXPECT_EQ(host::LuaLoader::GetFileName("assets/scripts/lua/ui/panel.bytes", 3), "ui/panel");
    EXPECT_EQ(host::LuaLoader::GetFileName("assets/scripts/bridge/start.bytes", 6), "start");

    host::LuaLoader loader;
    loader.AddSearchBundle(bundle("lua", {{"Main.lua", "main"}, {"ui/Panel.lua", "panel"}, {"net/panel.lua", "net"}}));
    loader.AddSearchBundle(bundle("bridge", {{"bridge/start.lua", "start"}}));
    // Lookup ignores case and an ending of .lua, so all three spellings reach the same script.
    for (const char* name : {"Main.lua", "main", "MAIN.LUA"}) EXPECT_EQ(loader.ReadFile(name), "main") << name;
    EXPECT_EQ(loader.ReadFile("ui/panel"), "panel");
    EXPECT_EQ(loader.ReadFile("net/panel"), "net");
    // Two scripts with the same file name: the bare name points at the one listed later (archive order).
    EXPECT_EQ(loader.ReadFile("panel"), "panel");
    EXPECT_EQ(loader.ReadFile("bridge/start"), "start");
    EXPECT_EQ(loader.ReadFile("start"), std::nullopt); // no bare names for the bridge bundle
    EXPECT_EQ(loader.ReadFile("nothing"), std::nullopt);
}

TEST_F(LuaLoaderTest, RecordsOnlyWhileOnAndLaterBundlesWin) {
    host::LuaLoader loader;
    loader.AddSearchBundle(bundle("lua", {{"Main.lua", "main"}, {"a.lua", "a1"}}));
    // Read before recording is switched on, so this one leaves no trace in loaded().
    loader.ReadFile("a");
    loader.bRecord = true;
    loader.ReadFile("Main.lua");
    loader.ReadFile("a");
    loader.ReadFile("main");
    loader.ReadFile("missing");
    // Names are recorded in lookup form, once, in the order of first reading: the second read of
    // main and the failed one add nothing.
    EXPECT_EQ(loader.loaded(), (std::vector<std::string>{"main", "a"}));

    loader.AddSearchBundle(bundle("extra", {{"a.lua", "a2"}}));
    EXPECT_EQ(loader.ReadFile("a"), "a2");
    // The later bundle takes over just the names it contains; main still comes from the first one.
    EXPECT_EQ(loader.ReadFile("main"), "main");

    // A bundle that cannot be loaded changes nothing.
    loader.AddSearchBundle((root / "nope.bundle").string());
    EXPECT_FALSE(loader.hasBundle("nope"));
    EXPECT_EQ(loader.ReadFile("a"), "a2");
}

TEST_F(LuaLoaderTest, ReplacingAFileBundleThatThenFailsLeavesItsScriptsUnreadable) {
    host::LuaLoader loader;
    // generateKeyPair writes the file used for signing and returns the public key. The bundle lies
    // outside the package, so it needs both.
    loader.setPublicKey(engine::generateKeyPair((root / "key.pem").string()));
    const std::string path = bundle("extra", {{"x.lua", "x"}}, root / "data", (root / "key.pem").string());
    loader.AddSearchBundle(path);
    EXPECT_EQ(loader.ReadFile("x"), "x");
    std::ofstream(path, std::ios::trunc) << "not a zip";
    // Registering the same path again makes the loader turn to the new contents.
    loader.AddSearchBundle(path);
    // Unlike a bundle that never loaded, this one stays known, but its old script is no longer
    // served.
    EXPECT_TRUE(loader.hasBundle("extra"));
    EXPECT_EQ(loader.ReadFile("x"), std::nullopt);
}

TEST_F(LuaLoaderTest, DownloadedScriptBundlesNeedAValidSignature) {
    const fs::path data = root / "data";
    const std::string publicKey = engine::generateKeyPair((root / "key.pem").string());
    // The public key of this pair is not kept, so a bundle signed with it cannot match the
    // loader's key.
    engine::generateKeyPair((root / "other.pem").string());
    std::vector<std::string> errors;
    const int sink = core::Log::addSink([&](core::LogLevel level, std::string_view line) {
        if (level == core::LogLevel::Error) errors.emplace_back(line);
    });

    host::LuaLoader loader;
    loader.AddSearchBundle(bundle("unsigned", {{"u.lua", "u"}}, data));
    // Properly signed, but with no key set there is nothing to check it against, so it is
    // registered again once the key is there.
    loader.AddSearchBundle(bundle("signed", {{"s.lua", "s"}}, data, (root / "key.pem").string()));
    EXPECT_EQ(loader.ReadFile("u"), std::nullopt) << "no key set: nothing downloaded is run";

    loader.setPublicKey(publicKey);
    loader.AddSearchBundle(bundle("unsigned", {{"u.lua", "u"}}, data));
    loader.AddSearchBundle(bundle("wrongkey", {{"w.lua", "w"}}, data, (root / "other.pem").string()));
    loader.AddSearchBundle(bundle("signed", {{"s.lua", "s"}}, data, (root / "key.pem").string()));
    loader.AddSearchBundle(bundle("packaged", {{"p.lua", "p"}})); // the package's own: no signature needed
    loader.AddSearchBundle(bundle("stray", {{"o.lua", "o"}}, root / "elsewhere")); // neither: a signature needed
    // Removed before the reads below, so errors holds just what registering the bundles logged.
    core::Log::removeSink(sink);

    EXPECT_EQ(loader.ReadFile("u"), std::nullopt);
    EXPECT_EQ(loader.ReadFile("w"), std::nullopt);
    EXPECT_EQ(loader.ReadFile("s"), "s");
    EXPECT_EQ(loader.ReadFile("p"), "p");
    EXPECT_EQ(loader.ReadFile("o"), std::nullopt);
    ASSERT_GE(errors.size(), 4u);
    // The last bundle registered is the unsigned one from elsewhere, so the last error belongs to
    // it.
    EXPECT_NE(errors.back().find("does not match bundle_public_key"), std::string::npos) << errors.back();
}

TEST_F(LuaLoaderTest, OnlyThePackagesOwnAssetPathsCountAsPackaged) {
    host::LuaLoader loader;
    const std::string assets = engine::Package::current()->assetsRoot();
    // Has the same form as a real assets root and differs in the folder before it, so a test for
    // "!assets/" alone would wrongly accept it.
    const std::string other = (root / "other").string() + "!assets/";
    struct Case {
        std::string path;
        bool packaged;
    };
    // Being packaged depends on the path as a whole: it has to start with the assets root and must
    // not climb out of it through "..". In the last case the root does appear, but in the middle
    // of the path.
    const std::vector<Case> cases = {
        {assets + "lua.bundle", true},
        {assets + "sub/ui.bundle", true},
        {assets + "../outside.bundle", false},
        {assets + "sub/../../outside.bundle", false},
        {other + "lua.bundle", false}, // another package
        {(root / "pkg" / "assets" / "lua.bundle").string(), false}, // the same file, but by its plain path
        {(root / "x!assets").string() + "/" + assets + "lua.bundle", false},
    };
    for (const Case& c : cases) EXPECT_EQ(loader.packaged(c.path), c.packaged) << c.path;
    loader.setPackageAssets("");
    // The very path that counted as packaged above no longer does, so the answer follows the
    // loader's own setting.
    EXPECT_FALSE(loader.packaged(assets + "lua.bundle"));
}

TEST_F(LuaLoaderTest, WhyAScriptIsUnreadableNamesItsBundleAndTheReason) {
    // A bundle whose one script's stored bytes are damaged: it opens, but the script cannot be read.
    auto damaged = [&](const fs::path& path) {
        const std::string registered = bundle("lua", {{"Main.lua", "print('a first script of a few words')"}});
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // Closed before the same file is opened again for writing and cut to nothing.
        in.close();
        // Reads a little-endian 16-bit number; going through uint8_t stops bytes of 0x80 and above
        // from turning negative.
        const auto u16 = [&](std::size_t at) { return std::size_t(std::uint8_t(bytes[at])) | std::size_t(std::uint8_t(bytes[at + 1])) << 8; };
        // A zip local header has 30 fixed bytes, with the name's length at offset 26 and the extra
        // field's at 28. With a 29-byte name and no extra field the data would start at 59.
        const std::size_t data = 30 + u16(26) + u16(28); // past the first local header
        // XOR with a non-zero value always changes the byte. The headers stay as they were, so the
        // archive still opens and the damage shows when the entry is read.
        bytes[data + 4] ^= 0x5a;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return registered;
    };
    struct Case {
        const char* label;
        std::function<std::string()> make; // writes lua.bundle, returns the path to register
        std::function<void()> before;      // settings for the case
        std::string reason;                // part of whyUnreadable("Main.lua")
    };
    const fs::path file = root / "pkg" / "assets" / "lua.bundle";
    const std::string packaged = engine::Package::current()->assetsRoot() + "lua.bundle";
    const std::vector<Case> cases = {
        {"not a zip", [&] { std::ofstream(file, std::ios::trunc) << "PK\x03\x04 cut short"; return packaged; }, [] {},
         "lua.bundle is not a zip archive"},
        {"missing", [&] { fs::remove(file); return packaged; }, [] {}, "lua.bundle does not exist"},
        {"over the entry limit", [&] { return bundle("lua", {{"Main.lua", std::string(3000, '-')}}); },
         [] { engine::Settings::set("bundle_max_entry_bytes", "1000"); }, "bundle_max_entry_bytes"},
        {"refused", [&] { return bundle("lua", {{"Main.lua", "x = 1"}}, root / "data"); }, [] {},
         "data/lua.bundle refused"},
        {"damaged entry", [&] { return damaged(file); }, [] {}, "lua.bundle: entry assets/scripts/lua/main.bytes"},
    };
    for (const Case& c : cases) {
        // Drops the entry limit set by an earlier case, which would otherwise give the later ones
        // the wrong reason.
        engine::Settings::clear();
        // Settings have to be in place before the bundle is registered below.
        c.before();
        const std::string path = c.make();
        host::LuaLoader loader;
        loader.AddSearchBundle(path);
        EXPECT_EQ(loader.ReadFile("Main.lua"), std::nullopt) << c.label;
        const std::string why = loader.whyUnreadable("Main.lua");
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.label << ": " << why;
        // The cases all use a bundle named lua, so the old one is unloaded before the next is
        // written and loaded.
        engine::Bundle::unloadAll(true);
    }

    // A readable script, or a name nobody registered while every bundle loaded, has nothing to explain.
    engine::Settings::clear();
    host::LuaLoader loader;
    loader.AddSearchBundle(bundle("lua", {{"Main.lua", "x = 1"}}));
    EXPECT_EQ(loader.ReadFile("Main.lua"), "x = 1");
    EXPECT_EQ(loader.whyUnreadable("Main.lua"), "");
    EXPECT_EQ(loader.whyUnreadable("absent"), "");
}

TEST_F(LuaLoaderTest, WhereABundleIsRegisteredFromDecidesWhetherItNeedsASignature) {
    const std::string publicKey = engine::generateKeyPair((root / "key.pem").string());
    fs::create_directories(root / "elsewhere");
    struct Case {
        const char* label;
        fs::path data;    // the data directory
        fs::path folder;  // where its bundles are registered from
    };
    // Package paths contain "!assets/", so a "!" in an ordinary folder must not make its bundles
    // count as packaged. Nor may a link that leads out of the data directory change the rule:
    // unsigned is refused and signed is read in both cases.
    const std::vector<Case> cases = {
        // A game named "Wow!" gets such a data directory by default.
        {"a '!' in the data directory", root / "hearth" / "Wow!", root / "hearth" / "Wow!" / "bundles"},
        {"a linked folder in the data directory", root / "data", root / "data" / "bundles"},
    };
    fs::create_directories(root / "data");
    // The link's target was created above, so packing into the linked folder writes to an existing
    // directory.
    fs::create_directory_symlink(root / "elsewhere", root / "data" / "bundles");
    for (const Case& c : cases) {
        host::LuaLoader loader;
        loader.setPublicKey(publicKey);
        loader.AddSearchBundle(bundle("unsigned", {{"u.lua", "u"}}, c.folder));
        loader.AddSearchBundle(bundle("signed", {{"s.lua", "s"}}, c.folder, (root / "key.pem").string()));
        EXPECT_EQ(loader.ReadFile("u"), std::nullopt) << c.label;
        EXPECT_FALSE(loader.hasBundle("unsigned")) << c.label;
        EXPECT_EQ(loader.ReadFile("s"), "s") << c.label;
        // Both cases use the same two bundle names, so the first pair is unloaded before the
        // second is registered.
        engine::Bundle::unloadAll(true);
    }
}

// Relies on no test in this process having booted a manager. Before that, Call reports failure by
// returning nothing, while DoFile throws.
TEST(LuaManager, CallBeforeBootReturnsNone) {
    EXPECT_EQ(host::LuaManager::Instance(), nullptr);
    EXPECT_EQ(host::LuaManager::Call({core::Value("NeedEncrypted"), core::Value(1)}), std::nullopt);
    EXPECT_THROW(host::LuaManager::DoFile("Main.lua"), core::Error);
}
