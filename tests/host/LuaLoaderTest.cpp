#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Error.h"
#include "core/Log.h"
#include "engine/Bundle.h"
#include "engine/Engine.h"
#include "engine/Packer.h"
#include "host/LuaLoader.h"
#include "host/LuaManager.h"

using namespace hearth;
namespace fs = std::filesystem;

namespace {

class LuaLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("hearth-loader-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override {
        engine::Engine::instance().reset();
        fs::remove_all(root);
    }

    // Packs the files {relative path -> text} as the bundle `name`, into `dir`.
    std::string bundle(const std::string& name, const std::map<std::string, std::string>& files,
                       const fs::path& dir = {}, std::optional<std::string> key = std::nullopt) {
        const fs::path src = root / ("src-" + name + "-" + std::to_string(counter++));
        for (const auto& [rel, text] : files) {
            fs::create_directories((src / rel).parent_path());
            std::ofstream(src / rel) << text;
        }
        const fs::path out = (dir.empty() ? root : dir) / (name + ".bundle");
        fs::create_directories(out.parent_path());
        engine::packBundle(src.string(), name, out.string(), key);
        return out.string();
    }

    fs::path root;
    int counter = 0;
};

} // namespace

TEST_F(LuaLoaderTest, LookupNamesFromTheAssetLayout) {
    EXPECT_EQ(host::LuaLoader::GetFileName("assets/scripts/lua/ui/panel.bytes", 3), "ui/panel");
    EXPECT_EQ(host::LuaLoader::GetFileName("assets/scripts/bridge/start.bytes", 6), "start");

    host::LuaLoader loader;
    loader.AddSearchBundle(bundle("lua", {{"Main.lua", "main"}, {"ui/Panel.lua", "panel"}, {"net/panel.lua", "net"}}));
    loader.AddSearchBundle(bundle("bridge", {{"bridge/start.lua", "start"}}));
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
    loader.ReadFile("a");
    loader.bRecord = true;
    loader.ReadFile("Main.lua");
    loader.ReadFile("a");
    loader.ReadFile("main");
    loader.ReadFile("missing");
    EXPECT_EQ(loader.loaded(), (std::vector<std::string>{"main", "a"}));

    loader.AddSearchBundle(bundle("extra", {{"a.lua", "a2"}}));
    EXPECT_EQ(loader.ReadFile("a"), "a2");
    EXPECT_EQ(loader.ReadFile("main"), "main");

    // A bundle that cannot be loaded changes nothing.
    loader.AddSearchBundle((root / "nope.bundle").string());
    EXPECT_FALSE(loader.hasBundle("nope"));
    EXPECT_EQ(loader.ReadFile("a"), "a2");
}

TEST_F(LuaLoaderTest, ReplacingAFileBundleThatThenFailsLeavesItsScriptsUnreadable) {
    host::LuaLoader loader;
    const std::string path = bundle("extra", {{"x.lua", "x"}});
    loader.AddSearchBundle(path);
    EXPECT_EQ(loader.ReadFile("x"), "x");
    std::ofstream(path, std::ios::trunc) << "not a zip";
    loader.AddSearchBundle(path);
    EXPECT_TRUE(loader.hasBundle("extra"));
    EXPECT_EQ(loader.ReadFile("x"), std::nullopt);
}

TEST_F(LuaLoaderTest, DownloadedScriptBundlesNeedAValidSignature) {
    const fs::path data = root / "data";
    const std::string publicKey = engine::generateKeyPair((root / "key.pem").string());
    engine::generateKeyPair((root / "other.pem").string());
    std::vector<std::string> errors;
    const int sink = core::Log::addSink([&](core::LogLevel level, std::string_view line) {
        if (level == core::LogLevel::Error) errors.emplace_back(line);
    });

    host::LuaLoader loader;
    loader.setTrustedRoot(data.string());
    loader.AddSearchBundle(bundle("unsigned", {{"u.lua", "u"}}, data));
    loader.AddSearchBundle(bundle("signed", {{"s.lua", "s"}}, data, (root / "key.pem").string()));
    EXPECT_EQ(loader.ReadFile("u"), std::nullopt) << "no key set: nothing downloaded is run";

    loader.setPublicKey(publicKey);
    loader.AddSearchBundle(bundle("unsigned", {{"u.lua", "u"}}, data));
    loader.AddSearchBundle(bundle("wrongkey", {{"w.lua", "w"}}, data, (root / "other.pem").string()));
    loader.AddSearchBundle(bundle("signed", {{"s.lua", "s"}}, data, (root / "key.pem").string()));
    loader.AddSearchBundle(bundle("packaged", {{"p.lua", "p"}})); // outside the data directory: no signature needed
    core::Log::removeSink(sink);

    EXPECT_EQ(loader.ReadFile("u"), std::nullopt);
    EXPECT_EQ(loader.ReadFile("w"), std::nullopt);
    EXPECT_EQ(loader.ReadFile("s"), "s");
    EXPECT_EQ(loader.ReadFile("p"), "p");
    ASSERT_GE(errors.size(), 3u);
    EXPECT_NE(errors.back().find("does not match bundle_public_key"), std::string::npos) << errors.back();
}

TEST(LuaManager, CallBeforeBootReturnsNone) {
    EXPECT_EQ(host::LuaManager::Instance(), nullptr);
    EXPECT_EQ(host::LuaManager::Call({core::Value("NeedEncrypted"), core::Value(1)}), std::nullopt);
    EXPECT_THROW(host::LuaManager::DoFile("Main.lua"), core::Error);
}
