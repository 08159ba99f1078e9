// The asset bundle service's synchronous side: cache keys, the dependency chain and its order, the manifest,
// which copy of a file is opened, what is remembered after a failure, unloading, and refused cycles.
#include "ResourceManagerTestSupport.h"

#include "core/Error.h"

namespace restest {
namespace {

using engine::Asset;
using engine::TextAsset;

std::string textOf(const ResourceManager::AssetPtr& a) {
    auto* t = dynamic_cast<TextAsset*>(a.get());
    return t ? t->text() : "<not a text asset>";
}

TEST_F(ResourceManagerTest, BundleKeysAreCaseSensitiveWhileFileNamesAreNot) {
    manifest({{"foo", {}}});
    texts("foo", {"a"});
    auto upper = ResourceManager::LoadBundle("Foo");
    auto lower = ResourceManager::LoadBundle("foo");
    ASSERT_TRUE(upper && lower);
    EXPECT_NE(upper, lower);                             // two entries ...
    EXPECT_EQ(upper->path(), lower->path());             // ... of the one lower-case file
    EXPECT_EQ(ResourceManager::bundleEntryCount(), 2u);
    const std::size_t open = openCount();
    EXPECT_EQ(ResourceManager::LoadBundle("Foo"), upper); // repeated requests are a lookup
    EXPECT_EQ(ResourceManager::LoadBundle("foo"), lower);
    EXPECT_EQ(openCount(), open);

    // Asset keys keep both names as passed; the engine is asked for the lower-cased asset name.
    auto viaUpper = ResourceManager::LoadAsset("Foo", "A");
    auto viaLower = ResourceManager::LoadAsset("foo", "a");
    ASSERT_TRUE(viaUpper && viaLower);
    EXPECT_NE(viaUpper, viaLower); // from the two bundle objects
    EXPECT_EQ(textOf(viaUpper), "foo:a");
    EXPECT_TRUE(ResourceManager::hasAssetEntry("Foo/A"));
    EXPECT_TRUE(ResourceManager::hasAssetEntry("foo/a"));
    EXPECT_FALSE(ResourceManager::hasAssetEntry("foo/A"));
    EXPECT_EQ(ResourceManager::LoadAsset("foo", "A"), viaLower); // a new key, the same engine object
    EXPECT_EQ(ResourceManager::assetEntryCount(), 3u);
}

TEST_F(ResourceManagerTest, DependenciesOpenDepthFirstBeforeTheBundle) {
    manifest({{"main", {"a", "b"}}, {"a", {"c"}}, {"b", {}}, {"c", {}}});
    for (const char* n : {"main", "a", "b", "c"}) texts(n, {"x"});
    ASSERT_TRUE(ResourceManager::LoadBundle("main"));
    EXPECT_EQ(opened(), (std::vector<std::string>{"c", "a", "b", "main"}));
    EXPECT_TRUE(logged(infos, "ResourceManager: opened bundle c from"));

    const std::size_t open = openCount();
    ResourceManager::LoadBundle("main");
    ResourceManager::LoadBundle("a"); // a dependency is cached under its own name
    EXPECT_EQ(openCount(), open);
    EXPECT_EQ(ResourceManager::bundleEntryCount(), 4u);
}

TEST_F(ResourceManagerTest, GetDependenciesGivesDirectNamesWithoutFolderOrExtension) {
    manifest({{"ui", {"Shared/Common.bundle", "fonts"}}, {"common", {}}, {"fonts", {}}});
    EXPECT_EQ(ResourceManager::GetDependencies("ui"), (std::vector<std::string>{"common", "fonts"}));
    EXPECT_EQ(ResourceManager::GetDependencies("UI"), (std::vector<std::string>{"common", "fonts"}));
    EXPECT_EQ(ResourceManager::GetDependencies("unlisted"), std::vector<std::string>{});
}

TEST_F(ResourceManagerTest, WithoutAManifestThereAreNoDependenciesUntilOneAppears) {
    EXPECT_EQ(ResourceManager::GetDependencies("ui"), std::nullopt);
    // A manifest bundle that holds no manifest counts as none, and is not kept open.
    packaged("bundles", {{"readme.txt", "no manifest here"}});
    EXPECT_EQ(ResourceManager::GetDependencies("ui"), std::nullopt);
    EXPECT_TRUE(logged(problems, "holds no readable AssetBundleManifest"));
    EXPECT_EQ(openCount(), 0u);
    // Each call looks again, so a manifest that arrives later is used.
    manifest({{"ui", {"common"}}});
    EXPECT_EQ(ResourceManager::GetDependencies("ui"), (std::vector<std::string>{"common"}));
    // Once loaded it is kept: replacing the file changes nothing.
    manifest({{"ui", {"other"}}});
    EXPECT_EQ(ResourceManager::GetDependencies("ui"), (std::vector<std::string>{"common"}));
}

TEST_F(ResourceManagerTest, WithoutAManifestLoadBundleOpensThePackageCopyUncached) {
    texts("ui", {"title"});
    downloaded("ui", {{"assets/ui/title.txt", "downloaded"}});
    engine::Preferences::SetInt("versionCode", host::AppInfo::versionCode);
    auto first = ResourceManager::LoadBundle("ui");
    ASSERT_TRUE(first);
    EXPECT_EQ(opened(), std::vector<std::string>{"ui"}); // the package's copy, never the download
    EXPECT_FALSE(ResourceManager::hasBundleEntry("ui"));
    auto second = ResourceManager::LoadBundle("ui"); // opened again: the caller owns each copy
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isOpen() && second->isOpen());
    // The package copy is named as given, not lower-cased.
    EXPECT_EQ(ResourceManager::LoadBundle("UI"), nullptr);
}

TEST_F(ResourceManagerTest, AnAssetFromThePackageFallbackOutlivesItsClosedBundleAndIsNotCached) {
    texts("ui", {"title"});
    auto asset = ResourceManager::LoadAsset("ui", "title");
    ASSERT_TRUE(asset);
    EXPECT_EQ(textOf(asset), "ui:title");
    EXPECT_FALSE(asset->destroyed());
    EXPECT_EQ(openCount(), 0u); // closed as soon as the asset was out
    EXPECT_FALSE(ResourceManager::hasAssetEntry("ui/title"));
    auto again = ResourceManager::LoadAsset("ui", "title"); // every call opens the file again
    ASSERT_TRUE(again);
    EXPECT_NE(again, asset);
}

TEST_F(ResourceManagerTest, TheVersionCodePreferenceChoosesTheCopy) {
    struct Case {
        const char* what;
        bool storeMatchingVersion;
        bool downloadUi, downloadCommon;
        std::vector<std::string> expected; // open order: common, then ui
    };
    const Case cases[] = {
        {"matching version: downloads win", true, true, true, {"dl:common", "dl:ui"}},
        {"no stored version: the package", false, true, true, {"common", "ui"}},
        {"matching version, one download missing", true, true, false, {"common", "dl:ui"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceManager::resetForTests();
        ResourceManager::SetRoutineHost(host);
        engine::Bundle::unloadAll(true);
        fs::remove_all(dir / "downloads");
        fs::create_directories(dir / "downloads");
        engine::Preferences::DeleteAll();
        manifest({{"ui", {"common"}}, {"common", {}}});
        texts("ui", {"title"});
        texts("common", {"font"});
        if (c.downloadUi) downloaded("ui", {{"assets/ui/title.txt", "new"}});
        if (c.downloadCommon) downloaded("common", {{"assets/common/font.txt", "new"}});
        if (c.storeMatchingVersion) engine::Preferences::SetInt("versionCode", host::AppInfo::versionCode);
        ASSERT_TRUE(ResourceManager::LoadBundle("ui"));
        EXPECT_EQ(opened(), c.expected);
    }
    // A stored version of another build: every bundle from the package, even where a download is newer.
    ResourceManager::resetForTests();
    engine::Bundle::unloadAll(true);
    engine::Preferences::SetInt("versionCode", host::AppInfo::versionCode + 1);
    ASSERT_TRUE(ResourceManager::LoadBundle("ui"));
    EXPECT_EQ(opened(), (std::vector<std::string>{"common", "ui"}));
}

TEST_F(ResourceManagerTest, AFailedOpenIsRememberedUntilUnloadBundle) {
    manifest({{"ui", {}}});
    EXPECT_EQ(ResourceManager::LoadBundle("ui"), nullptr);
    EXPECT_TRUE(ResourceManager::hasBundleEntry("ui"));
    texts("ui", {"title"}); // the file arrives; the empty entry still answers
    EXPECT_EQ(ResourceManager::LoadBundle("ui"), nullptr);
    EXPECT_EQ(openCount(), 1u); // the manifest's bundle only
    ResourceManager::UnloadBundle("ui"); // removes the empty entry, nothing to close
    EXPECT_FALSE(ResourceManager::hasBundleEntry("ui"));
    EXPECT_TRUE(ResourceManager::LoadBundle("ui"));
}

TEST_F(ResourceManagerTest, AManifestThatNamesMissingBundlesYieldsEmptyEntries) {
    manifest({{"ui", {"ghost", "common"}}, {"common", {}}});
    texts("ui", {"title"});
    texts("common", {"font"});
    auto ui = ResourceManager::LoadBundle("ui");
    ASSERT_TRUE(ui); // the bundle itself still opens
    EXPECT_TRUE(ResourceManager::hasBundleEntry("ghost"));
    EXPECT_EQ(ResourceManager::LoadBundle("ghost"), nullptr);
    EXPECT_EQ(opened(), (std::vector<std::string>{"common", "ui"}));
    EXPECT_TRUE(logged(problems, "ghost.bundle does not exist"));
}

TEST_F(ResourceManagerTest, MissingAssetsAndMissingBundlesAreRememberedAsEmpty) {
    manifest({{"ui", {}}});
    texts("ui", {"title"});
    EXPECT_EQ(ResourceManager::LoadAsset("ui", "nothing"), nullptr);
    EXPECT_TRUE(ResourceManager::hasAssetEntry("ui/nothing"));
    // A newer bundle that holds it changes nothing: the empty answer stands for the life of the process.
    ResourceManager::UnloadBundle("ui");
    texts("ui", {"title", "nothing"});
    EXPECT_EQ(ResourceManager::LoadAsset("ui", "nothing"), nullptr);
    EXPECT_TRUE(ResourceManager::LoadAsset("ui", "title"));

    EXPECT_EQ(ResourceManager::LoadAsset("gone", "x"), nullptr); // no such bundle file
    EXPECT_TRUE(ResourceManager::hasAssetEntry("gone/x"));
    texts("gone", {"x"});
    EXPECT_EQ(ResourceManager::LoadAsset("gone", "x"), nullptr);
}

TEST_F(ResourceManagerTest, ACachedAssetIsTheSameObjectAndTheTypedLoaderChecksItsType) {
    manifest({{"ui", {}}});
    texts("ui", {"title"});
    auto typed = ResourceManager::LoadAsset<TextAsset>("ui", "Title");
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->text(), "ui:title");
    EXPECT_EQ(ResourceManager::LoadAsset("ui", "Title"), typed);
    // Of another type: empty from the typed loader, while the entry keeps what it is.
    EXPECT_EQ(ResourceManager::LoadAsset<engine::PrefabAsset>("ui", "Title"), nullptr);
    EXPECT_EQ(ResourceManager::LoadAsset<engine::PrefabAsset>("ui", "title"), nullptr); // first load, wrong type
    EXPECT_EQ(ResourceManager::LoadAsset("ui", "title"), typed);
}

TEST_F(ResourceManagerTest, UnloadBundleClosesItsAssetsAndNeverHandsThemOutAgain) {
    manifest({{"ui", {"common"}}, {"common", {}}});
    texts("ui", {"title"});
    texts("common", {"font"});
    auto title = ResourceManager::LoadAsset("ui", "title");
    auto font = ResourceManager::LoadAsset("common", "font");
    ASSERT_TRUE(title && font);
    core::Value script(title); // what a script would hold
    ResourceManager::UnloadBundle("ui");
    EXPECT_TRUE(title->destroyed());
    EXPECT_TRUE(script.isNilOrMissing());
    EXPECT_FALSE(ResourceManager::hasBundleEntry("ui"));
    EXPECT_TRUE(ResourceManager::hasAssetEntry("ui/title")); // entries stay ...
    EXPECT_FALSE(font->destroyed());                         // ... and dependencies stay open
    EXPECT_TRUE(ResourceManager::hasBundleEntry("common"));

    std::weak_ptr<Asset> released = title;
    title.reset();
    EXPECT_TRUE(released.expired()); // the stale entry holds no unloaded asset

    // The stale entry loads again, from the bundle opened afresh: a live asset, never the closed one.
    auto again = ResourceManager::LoadAsset("ui", "title");
    ASSERT_TRUE(again);
    EXPECT_NE(again.get(), script.asObject());
    EXPECT_FALSE(again->destroyed());
    EXPECT_EQ(textOf(again), "ui:title");
    EXPECT_EQ(ResourceManager::LoadAsset("ui", "title"), again);

    const std::size_t entries = ResourceManager::bundleEntryCount();
    ResourceManager::UnloadBundle("never-loaded");
    EXPECT_EQ(ResourceManager::bundleEntryCount(), entries);
}

TEST_F(ResourceManagerTest, ReleasingUnusedAssetsLeavesTheCachedOnes) {
    manifest({{"ui", {}}});
    texts("ui", {"title", "loose"});
    auto bundle = ResourceManager::LoadBundle("ui");
    core::Value title(ResourceManager::LoadAsset("ui", "title")); // a script's handle is weak
    core::Value loose(bundle->loadAsset("loose"));                // loaded past the service
    engine::Bundle::unloadUnusedAssets();                         // what Util.ClearMemory runs
    EXPECT_FALSE(title.isNilOrMissing()); // the cache keeps its assets
    EXPECT_TRUE(loose.isNilOrMissing());
    EXPECT_EQ(ResourceManager::LoadAsset("ui", "title").get(), title.asObject());
}

TEST_F(ResourceManagerTest, ABundleClosedBehindTheCachesBackIsOpenedAgain) {
    manifest({{"ui", {}}});
    texts("ui", {"title"});
    auto bundle = ResourceManager::LoadBundle("ui");
    auto title = ResourceManager::LoadAsset("ui", "title");
    bundle->unload(false); // a script's bundle:Unload(false): the asset itself stays alive
    EXPECT_FALSE(title->destroyed());
    auto reopened = ResourceManager::LoadBundle("ui");
    ASSERT_TRUE(reopened);
    EXPECT_NE(reopened, bundle);
    EXPECT_TRUE(reopened->isOpen());
    auto fresh = ResourceManager::LoadAsset("ui", "title"); // not the asset of the closed bundle
    ASSERT_TRUE(fresh);
    EXPECT_NE(fresh, title);
}

TEST_F(ResourceManagerTest, UnloadAssetFreesOneAssetsDataAndKeepsTheObjectAndTheCache) {
    manifest({{"ui", {}}});
    texts("ui", {"title", "body"});
    auto title = ResourceManager::LoadAsset("ui", "title");
    auto body = ResourceManager::LoadAsset("ui", "body");
    ResourceManager::UnloadAsset(title.get());
    EXPECT_FALSE(title->destroyed());
    EXPECT_TRUE(title->dataUnloaded());
    EXPECT_FALSE(body->dataUnloaded());
    EXPECT_TRUE(ResourceManager::hasAssetEntry("ui/title"));
    const std::size_t open = openCount();
    EXPECT_EQ(ResourceManager::LoadAsset("ui", "title"), title); // the same object
    auto* text = dynamic_cast<engine::TextAsset*>(title.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "ui:title"); // read again from the open bundle on use
    EXPECT_FALSE(title->dataUnloaded());
    EXPECT_EQ(openCount(), open);

    ResourceManager::UnloadAsset(nullptr); // nothing
    EXPECT_THROW(ResourceManager::UnloadAsset(ResourceManager::LoadBundle("ui").get()), core::Error);
    EXPECT_THROW(ResourceManager::UnloadAsset(host), core::Error);
}

TEST_F(ResourceManagerTest, LoadAssetsCallsBackWithOneListInNameOrder) {
    manifest({{"ui", {}}});
    texts("ui", {"a", "b"});
    Recorded done;
    ResourceManager::LoadAssets("ui", {"b", "missing", "a"}, done.fn);
    ASSERT_EQ(done.calls.size(), 1u);
    ASSERT_EQ(done.calls[0].size(), 1u);
    const core::Values& list = done.list();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(textOf(std::dynamic_pointer_cast<Asset>(list[0].objectRef().lock())), "ui:b");
    EXPECT_TRUE(list[1].isNil());
    EXPECT_EQ(textOf(std::dynamic_pointer_cast<Asset>(list[2].objectRef().lock())), "ui:a");
    ResourceManager::LoadAssets("ui", {"a"}, nullptr); // no callback: loads all the same
    EXPECT_EQ(ResourceManager::assetEntryCount(), 3u);
}

TEST_F(ResourceManagerTest, ADependencyCycleIsRefusedWithAnErrorNamingIt) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::vector<std::string>>> deps;
        std::string load, cycle;
    };
    const Case cases[] = {
        {"a bundle depending on itself", {{"a", {"a"}}}, "a", "(a -> a)"},
        {"two bundles", {{"a", {"b"}}, {"b", {"a"}}}, "a", "(a -> b -> a)"},
        {"a cycle behind a dependency", {{"x", {"c", "a"}}, {"a", {"b"}}, {"b", {"a"}}, {"c", {}}}, "x", "(a -> b -> a)"},
        {"asked by a mixed-case name", {{"a", {"b"}}, {"b", {"a"}}}, "A", "(b -> a -> b)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceManager::resetForTests();
        engine::Bundle::unloadAll(true);
        manifest(c.deps);
        for (const auto& [name, deps] : c.deps) texts(name, {"t"});
        for (int attempt = 0; attempt < 2; ++attempt) { // refused every time, never followed
            try {
                ResourceManager::LoadBundle(c.load);
                ADD_FAILURE() << "no error";
            } catch (const core::Error& e) {
                EXPECT_NE(std::string(e.what()).find(c.cycle), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("bundle " + c.load + " is refused"), std::string::npos) << e.what();
            }
        }
        EXPECT_FALSE(ResourceManager::hasBundleEntry(c.load));
        EXPECT_EQ(opened(), std::vector<std::string>{}); // nothing of the refused chain was opened
        EXPECT_THROW(ResourceManager::LoadAsset(c.load, "t"), core::Error);
        EXPECT_FALSE(ResourceManager::hasAssetEntry(c.load + "/t"));
    }
}

TEST_F(ResourceManagerTest, ACycleBehindACachedBundleIsNotFollowed) {
    // "shared" was opened while no manifest said what it needs; once one exists, the loaders stop at the
    // cached bundle and so does the cycle check.
    texts("shared", {"t"});
    texts("main", {"t"});
    ResourceManager::LoadBundlesAsync({"shared"}, nullptr);
    ticksUntil([] { return ResourceManager::hasBundleEntry("shared"); });
    ASSERT_TRUE(ResourceManager::hasBundleEntry("shared"));
    manifest({{"main", {"shared"}}, {"shared", {"main"}}});
    EXPECT_TRUE(ResourceManager::LoadBundle("main"));
}

TEST_F(ResourceManagerTest, AGameThatEndsWithBundlesStillCachedExitsCleanly) {
    // The caches live until the process ends; the end must not close their bundles after the engine state
    // they reach (the scene catalog) is gone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    manifest({{"scenes", {}}});
    packaged("scenes", {{"assets/scenes/menu.scene", R"({"name": "menu", "objects": []})"}, {"assets/scenes/a.txt", "a"}});
    EXPECT_EXIT(
        {
            ResourceManager::LoadAsset("scenes", "a");
            std::exit(ResourceManager::hasBundleEntry("scenes") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace restest
