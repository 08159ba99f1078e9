/*
 * Packs small game sources written to a scratch folder and reads the results back through Package,
 * Bundle and BundleManifest, so writer and readers are checked against each other. One group of
 * tests covers a single packed folder, another whole games, and another the package cache,
 * including threads that ask for it together. Bad sources must end in an error that says what is
 * wrong, with no output left behind or an earlier output untouched. Tests of the cache point
 * XDG_CACHE_HOME into the scratch folder and put it back at the end.
 */
#include "engine/asset/Packer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <thread>
#include <vector>

#include "BundleTestSupport.h"
#include "core/Error.h"
#include "engine/asset/BundleManifest.h"
#include "engine/asset/Signing.h"

using namespace hearth;
using namespace hearth::engine;
using namespace hearth::engine::testing;

namespace {

using Names = std::vector<std::string>;

class PackerTest : public BundleFilesTest {
protected:
    // A small game: scripts, a "ui" bundle that depends on "common", and a "common" bundle.
    fs::path makeGame() {
        // Details here matter to the tests: `name` also appears inside `settings`, where the
        // top-level one must win, and the folder `UI` is listed as `ui`, so bundle names are
        // matched without regard to case.
        const fs::path src = dir / "game";
        writeFile(src / "game.json", R"({"name": "Demo", "version": "1.2", "boot_scene": "Title",
            "settings": {"server": "ws://127.0.0.1:9000", "name": "ignored"}, "bundles": {"ui": ["common"]}})");
        writeFile(src / "lua" / "Main.lua", "require 'game.start'");
        writeFile(src / "lua" / "game" / "start.lua", "return 1");
        writeFile(src / "bundles" / "UI" / "Title.scene", R"({"name":"Title","objects":[]})");
        writeFile(src / "bundles" / "common" / "strings.csv", "id,text\n");
        return src;
    }

    // Gives the message of a core::Error, or a fixed marker when nothing was thrown. A search for
    // an expected phrase then fails with readable output instead of passing by accident. Other
    // exception types are not caught here and fail the test.
    std::string errorOf(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const core::Error& e) {
            return e.what();
        }
        return "(no error)";
    }
};

TEST_F(PackerTest, PackedFolderOpensWithScriptsAndOtherFilesNamedByTheLayout) {
    const fs::path src = dir / "src";
    writeFile(src / "Main.lua", "print('main')");
    writeFile(src / "UI" / "Menu.LUA", "return {}");
    // The length is given because the bytes contain a zero: without it the string would end after
    // `PNG` and the later comparison would prove less.
    writeFile(src / "UI" / "Logo.PNG", std::string("\x89PNG\0\1", 6));
    writeFile(src / "notes.txt", "notes");
    writeFile(src / ".git" / "HEAD", "ref");
    writeFile(src / ".DS_Store", "junk");
    const fs::path out = dir / "Lua.bundle";
    // Six files are written but four are packed: `.git/HEAD` and `.DS_Store` are left out.
    EXPECT_EQ(packBundle(src.string(), "Lua", out.string()), 4u);

    auto bundle = Bundle::open(out.string());
    ASSERT_TRUE(bundle);
    // Names come out in lower case. Lua files move under `assets/scripts/<bundle>/` and end in
    // `.bytes`, while others keep their extension under `assets/<bundle>/`.
    EXPECT_EQ(bundle->GetAllAssetNames(), (Names{"assets/lua/notes.txt", "assets/lua/ui/logo.png", "assets/scripts/lua/main.bytes",
                                                 "assets/scripts/lua/ui/menu.bytes"}));
    auto menu = std::dynamic_pointer_cast<TextAsset>(bundle->loadAsset("assets/scripts/lua/ui/menu.bytes"));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->bytes(), "return {}");
    EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(bundle->loadAsset("logo"))->bytes(), std::string("\x89PNG\0\1", 6));
    // The script loader's view: 15 characters of prefix, then the bundle name and the script's path.
    const std::string script = "assets/scripts/lua/ui/menu.bytes";
    EXPECT_EQ(script.substr(15, 4), "lua/");
    // The start is 15 for the prefix, 3 for `lua` and 1 for the slash, so 19. The length is 32 - 3
    // - 22 = 7, where 22 covers the prefix, the slash and the 6 characters of `.bytes`. That
    // leaves `ui/menu`.
    EXPECT_EQ(script.substr(3 + 16, script.size() - 3 - 22), "ui/menu");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(PackerTest, CollidingNamesFailAndLeaveTheOldBundleUntouched) {
    const fs::path src = dir / "src";
    // Both names become `assets/docs/readme.txt` once lowered. The test needs a file system that
    // tells case apart; on another the second write would replace the first and nothing would
    // collide.
    writeFile(src / "Readme.txt", "one");
    writeFile(src / "README.txt", "two");
    const fs::path out = dir / "docs.bundle";
    writeFile(out, "the old bundle");
    const std::string error = errorOf([&] { packBundle(src.string(), "docs", out.string()); });
    // The message must name both files in their original spelling, since the lowered name would
    // not tell the user which two to look at.
    EXPECT_NE(error.find("Readme.txt"), std::string::npos) << error;
    EXPECT_NE(error.find("README.txt"), std::string::npos) << error;
    EXPECT_EQ(readFile(out), "the old bundle");
    // The failed run must not leave a temporary file beside the output either.
    for (const auto& entry : fs::directory_iterator(dir)) EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos);
}

TEST_F(PackerTest, GamePackagesAsFolderOrZipWithManifestSettingsAndExtraBundles) {
    const fs::path src = makeGame();
    const fs::path key = dir / "sign.pem";
    // The private key goes to the file and the public key comes back as text, in the form that the
    // settings and verifySignature use below.
    const std::string pub = generateKeyPair(key.string());
    PackageOptions options;
    // The capital letter is deliberate: the bundle is expected as `bridge.bundle`.
    options.extraBundles["Bridge"] = {{"assets/scripts/bridge/start.bytes", "-- bridge"}};
    options.signingKeyPath = key.string();
    // The name of the output decides its form: `.hpk` gives a zip, anything else here a folder.
    // Both must hold the same content.
    for (const char* out : {"out/demo", "out/demo.hpk"}) {
        packageGame(src.string(), (dir / out).string(), options);
        auto package = Package::open((dir / out).string());
        ASSERT_TRUE(package) << out;
        EXPECT_EQ(package->isArchive(), std::string(out).ends_with(".hpk"));
        const auto settings = nlohmann::json::parse(package->settingsJson());
        EXPECT_EQ(settings["name"], "Demo");
        EXPECT_EQ(settings["version"], "1.2");
        EXPECT_EQ(settings["boot_scene"], "Title");
        // Entries of the game's `settings` object are lifted to the top level of the packaged
        // settings.
        EXPECT_EQ(settings["server"], "ws://127.0.0.1:9000");
        // The public key travels with the package, so bundles can be verified without the key
        // file.
        EXPECT_EQ(settings["bundle_public_key"], pub);

        const std::string root = package->dataPath() + "!assets/";
        auto manifestBundle = Bundle::open(root + "bundles.bundle");
        ASSERT_TRUE(manifestBundle) << out;
        auto manifest = std::dynamic_pointer_cast<BundleManifest>(manifestBundle->loadAsset("AssetBundleManifest"));
        ASSERT_TRUE(manifest) << out;
        // The list is in alphabetical order and includes the script bundle and the extra one.
        // `bundles.bundle`, which holds the manifest, does not list itself.
        EXPECT_EQ(manifest->GetAllAssetBundles(), (Names{"bridge.bundle", "common.bundle", "lua.bundle", "ui.bundle"}));
        EXPECT_EQ(manifest->GetDirectDependencies("ui.bundle"), (Names{"common.bundle"}));

        auto lua = Bundle::open(root + "lua.bundle");
        ASSERT_TRUE(lua);
        EXPECT_EQ(lua->GetAllAssetNames(), (Names{"assets/scripts/lua/game/start.bytes", "assets/scripts/lua/main.bytes"}));
        EXPECT_TRUE(lua->verifySignature(pub));
        auto ui = Bundle::open(root + "ui.bundle");
        ASSERT_TRUE(ui);
        EXPECT_TRUE(ui->contains("assets/ui/title.scene"));
        auto bridge = Bundle::open(root + "bridge.bundle");
        ASSERT_TRUE(bridge);
        EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(bridge->loadAsset("start"))->text(), "-- bridge");
        // The next round opens bundles with the same names from the other form, so this round's
        // are closed first.
        Bundle::unloadAll(true);
    }
    // Packaging again replaces the earlier package.
    writeFile(src / "lua" / "extra.lua", "return 2");
    // An existing output is replaced here because it is itself a package; the test of bad sources
    // below covers a folder that is not. No options are passed this time.
    packageGame(src.string(), (dir / "out/demo").string());
    auto lua = Bundle::open((dir / "out/demo/assets/lua.bundle").string());
    ASSERT_TRUE(lua);
    EXPECT_TRUE(lua->contains("extra"));
}

TEST_F(PackerTest, BadGameSourcesAreRefusedWithWhatIsWrong) {
    // Each case damages a fresh, valid game in one way, so the error can be traced to that one
    // change.
    struct Case {
        const char* label;
        std::function<void(const fs::path&)> damage;
        std::string expected; // part of the message
    };
    // The bundle cases differ slightly: `sounds` is a dependency with no folder, `maps` is a
    // listed bundle with no folder, and in the cycle both bundles exist but need each other. The
    // name `lua` is reserved because the scripts are packed under it.
    const std::vector<Case> cases = {
        {"no game.json", [](const fs::path& s) { fs::remove(s / "game.json"); }, "game.json is missing"},
        {"invalid json", [](const fs::path& s) { writeFile(s / "game.json", "{\"name\": "); }, "game.json: invalid JSON"},
        {"no name", [](const fs::path& s) { writeFile(s / "game.json", "{}"); }, "\"name\""},
        {"no Main.lua", [](const fs::path& s) { fs::remove(s / "lua" / "Main.lua"); }, "Main.lua is missing"},
        {"missing dependency",
         [](const fs::path& s) { writeFile(s / "game.json", R"({"name": "x", "bundles": {"ui": ["sounds"]}})"); },
         "depends on 'sounds', which does not exist"},
        {"unknown bundle", [](const fs::path& s) { writeFile(s / "game.json", R"({"name": "x", "bundles": {"maps": []}})"); },
         "'maps'"},
        {"cycle",
         [](const fs::path& s) { writeFile(s / "game.json", R"({"name": "x", "bundles": {"ui": ["common"], "common": ["ui"]}})"); },
         "cycle"},
        {"reserved name", [](const fs::path& s) { writeFile(s / "bundles" / "lua" / "a.txt", "a"); }, "reserved"},
    };
    for (const Case& c : cases) {
        // Clears what the last case left, since makeGame writes files but removes none; the extra
        // `bundles/lua` folder, for one, would otherwise stay.
        fs::remove_all(dir / "game");
        const fs::path src = makeGame();
        c.damage(src);
        const std::string error = errorOf([&] { packageGame(src.string(), (dir / "out.hpk").string()); });
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.label << ": " << error;
        EXPECT_FALSE(fs::exists(dir / "out.hpk")) << c.label;
    }
    // A folder that is not a package is never replaced.
    fs::remove_all(dir / "game");
    writeFile(dir / "precious" / "thesis.txt", "years of work");
    // makeGame runs first, so the source is valid and the refusal can come from the target folder
    // alone.
    const std::string error = errorOf([&] { packageGame(makeGame().string(), (dir / "precious").string()); });
    EXPECT_NE(error.find("refusing"), std::string::npos) << error;
    EXPECT_EQ(readFile(dir / "precious" / "thesis.txt"), "years of work");
}

// The name becomes the game's folder under the data root: names that are no folder of their own, or that two
// games would share once made safe, are refused before anything is packed.
TEST_F(PackerTest, GameNamesThatCannotNameADataFolderAreRefused) {
    // Some names break two rules, and the expected text fixes which is reported. `" \t "` holds a
    // tab and starts with a blank but is called blank, and `../escape` is refused for its slash,
    // not for its dots.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"..", "be \".\" or \"..\""},
        {".", "be \".\" or \"..\""},
        {" ", "be blank"},
        {" \t ", "be blank"},
        {"a/b", "hold '/' or '\\'"},
        {"../escape", "hold '/' or '\\'"},
        {"a\\b", "hold '/' or '\\'"},
        {"tab\there", "hold control characters"},
        {"bell\u0007", "hold control characters"},
        {"del\u007f", "hold control characters"},
        {" Demo", "start or end with a blank"},
        {"Demo ", "start or end with a blank"},
    };
    for (const auto& [name, reason] : cases) {
        fs::remove_all(dir / "game");
        const fs::path src = makeGame();
        // The name goes through the JSON writer so that tabs, backslashes and control characters
        // are escaped. The file stays valid JSON and the name rule is what fails.
        writeFile(src / "game.json", nlohmann::json{{"name", name}}.dump());
        const std::string error = errorOf([&] { packageGame(src.string(), (dir / "out.hpk").string()); });
        // The whole message is compared, not a part of it, so the path and the rule must both be
        // right.
        EXPECT_EQ(error, (src / "game.json").string() + ": \"name\" names the game's data folder, so it cannot " + reason)
            << "name " << nlohmann::json(name).dump();
        EXPECT_FALSE(fs::exists(dir / "out.hpk"));
    }
    fs::remove_all(dir / "game");
    const fs::path src = makeGame();
    // Inner blanks, dots, quotes, brackets and letters outside ASCII are all allowed. The check
    // must not grow so strict that it refuses ordinary titles.
    writeFile(src / "game.json", R"({"name": "Tom's Game 2 (beta) ü.v1"})");
    EXPECT_EQ(errorOf([&] { packageGame(src.string(), (dir / "out.hpk").string()); }), "(no error)");
}

TEST_F(PackerTest, CachedPackageIsRebuiltOnlyWhenTheSourceChanges) {
    const fs::path src = makeGame();
    const char* old = std::getenv("XDG_CACHE_HOME");
    // The value is copied because the pointer from getenv may no longer be valid after setenv.
    // `old` is used later merely to tell whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    const std::string first = packageCached(src.string());
    EXPECT_TRUE(fs::path(first).string().starts_with((dir / "cache" / "hearth" / "packages").string())) << first;
    ASSERT_TRUE(fs::is_regular_file(fs::path(first) / "assets" / "lua.bundle"));
    // A marker inside the package shows whether the next call rebuilt it.
    writeFile(fs::path(first) / "marker", "kept");
    // An unchanged source gives the same path and leaves the folder alone, so the marker survives.
    EXPECT_EQ(packageCached(src.string()), first);
    EXPECT_TRUE(fs::exists(fs::path(first) / "marker"));

    writeFile(src / "lua" / "game" / "start.lua", "return 'changed'");
    // The path stays the same although a script changed, so it does not depend on the content. The
    // marker is gone because the folder was replaced as a whole, not patched.
    EXPECT_EQ(packageCached(src.string()), first);
    EXPECT_FALSE(fs::exists(fs::path(first) / "marker"));
    auto lua = Bundle::open((fs::path(first) / "assets" / "lua.bundle").string());
    ASSERT_TRUE(lua);
    EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(lua->loadAsset("start"))->text(), "return 'changed'");

    // New extra bundle contents count as a change too.
    writeFile(fs::path(first) / "marker", "kept");
    PackageOptions options;
    options.extraBundles["bridge"] = {{"assets/scripts/bridge/a.bytes", "v2"}};
    // The source is the same as in the last call; the options alone differ, and that is enough for
    // a rebuild.
    packageCached(src.string(), options);
    EXPECT_FALSE(fs::exists(fs::path(first) / "marker"));
    // A variable that was not set before is removed again, as an empty value is not the same as no
    // value.
    if (old)
        ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
}

TEST_F(PackerTest, RunsOfOneGameStartingTogetherShareOneCachedPackage) {
    // A swarm starts many clients of one source folder at once: each must get the whole package, and none may
    // fail because another moved the folder away while packing it.
    const fs::path src = makeGame();
    const char* old = std::getenv("XDG_CACHE_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    for (int round = 0; round < 3; ++round) {
        // New script text in each round makes the cached package stale, so all eight threads meet
        // at a rebuild. Without it, rounds after the first would just find a finished package.
        writeFile(src / "lua" / "game" / "start.lua", "return " + std::to_string(round));
        // Both vectors get their full size before the threads start. Each thread then writes to
        // its own slot, and no lock is needed.
        std::vector<std::string> paths(8), errors(8);
        std::vector<std::thread> runs;
        for (int i = 0; i < 8; ++i) {
            // `i` is captured by value because the loop changes it while the threads run; the rest
            // is shared by reference and outlives them until the join.
            runs.emplace_back([&, i] {
                try {
                    paths[i] = packageCached(src.string());
                } catch (const std::exception& e) {
                    // An exception that left the thread function would end the whole process, so
                    // its text is kept and checked after the join.
                    errors[i] = e.what();
                }
            });
        }
        for (auto& t : runs) t.join();
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(errors[i], "") << "round " << round << ", run " << i;
            EXPECT_EQ(paths[i], paths[0]);
        }
        auto lua = Bundle::open((fs::path(paths[0]) / "assets" / "lua.bundle").string());
        ASSERT_TRUE(lua);
        // The script must be this round's, which shows that no run settled for the package of the
        // round before.
        EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(lua->loadAsset("start"))->text(), "return " + std::to_string(round));
    }
    if (old)
        ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
}

} // namespace

TEST_F(PackerTest, SymbolicLinksInAGameSourceAreRefusedByName) {
    // Files outside the source folder that a link could pull into a package.
    writeFile(dir / "outside" / "secret.txt", "not for the package");
    // With a Main.lua here, the case that links the whole script folder has a valid entry script,
    // so the link itself must be the reason for the refusal.
    writeFile(dir / "outside" / "Main.lua", "print('outside')");
    struct Case {
        const char* label;
        fs::path link;   // inside the source folder
        fs::path target; // what it points at
    };
    // The links stand at each level where packing reads: single files, folders inside a bundle, a
    // bundle, the two top folders and game.json. The relative target `strings.csv` resolves from
    // the link's own folder and stays inside the source, yet it is refused as well.
    const std::vector<Case> cases = {
        {"script file", "lua/x.lua", dir / "outside" / "secret.txt"},
        {"file in a bundle", "bundles/common/s.txt", dir / "outside" / "secret.txt"},
        {"bundle folder", "bundles/etc", dir / "outside"},
        {"folder in a bundle", "bundles/common/deep", dir / "outside"},
        {"link inside the source", "bundles/common/again.csv", "strings.csv"},
        {"the script folder", "lua", dir / "outside"},
        {"the bundles folder", "bundles", dir / "outside"},
        {"game.json", "game.json", dir / "outside" / "secret.txt"},
    };
    for (const Case& c : cases) {
        // remove_all deletes a link without following it, so the files in `outside` are still
        // there for the next case.
        fs::remove_all(dir / "game");
        const fs::path src = makeGame();
        // A link cannot be created where something already exists, so the real `lua`, `bundles` or
        // game.json is removed first. For the other paths there is nothing to remove, which is no
        // error.
        fs::remove_all(src / c.link);
        fs::create_symlink(c.target, src / c.link);
        const std::string error = errorOf([&] { packageGame(src.string(), (dir / "out").string()); });
        // The message must name the link itself, not its target, so the user can find it in the
        // source.
        EXPECT_NE(error.find((src / c.link).string()), std::string::npos) << c.label << ": " << error;
        EXPECT_NE(error.find("symbolic link"), std::string::npos) << c.label << ": " << error;
        EXPECT_FALSE(fs::exists(dir / "out")) << c.label;
    }
    // `hearth pack` of one folder: the same.
    fs::remove_all(dir / "game");
    const fs::path src = makeGame();
    fs::create_symlink(dir / "outside" / "secret.txt", src / "lua" / "secret.txt");
    // This goes straight to packBundle, so the check cannot live in packageGame alone.
    const std::string error = errorOf([&] { packBundle((src / "lua").string(), "lua", (dir / "lua.bundle").string()); });
    EXPECT_NE(error.find((src / "lua" / "secret.txt").string()), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "lua.bundle"));
}
