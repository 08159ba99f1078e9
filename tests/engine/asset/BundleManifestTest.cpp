/*
 * Builds dependency listings and checks what the manifest answers about them, both directly and
 * after a trip through a bundle file on disk. A load goes one way: JSON text becomes an entry of
 * `bundles.bundle`, that bundle is opened, and the manifest is asked for as an asset. Warnings
 * caught by the base fixture show how a bad entry is reported.
 */
#include "engine/asset/BundleManifest.h"

#include <gtest/gtest.h>

#include "BundleTestSupport.h"
#include "core/TypeRegistry.h"

using namespace hearth;
using namespace hearth::engine;
using namespace hearth::engine::testing;

namespace {

using Names = std::vector<std::string>;

class BundleManifestTest : public BundleFilesTest {
protected:
    // ui -> common, fonts; common -> base; fonts -> base, common (listed after base: order is kept).
    const BundleManifest::Listing listing = {
        {"ui.bundle", {"common.bundle", "fonts.bundle"}},
        {"common.bundle", {"base.bundle"}},
        {"fonts.bundle", {"base.bundle", "common.bundle"}},
        {"base.bundle", {}},
    };

    // Null can mean that the bundle did not open, that the asset did not load, or that it is no
    // BundleManifest. The entry is stored under kEntryName but asked for as AssetBundleManifest,
    // so that lookup is covered too.
    std::shared_ptr<BundleManifest> loadFromBundle(const std::string& entryText) {
        const fs::path path = dir / "bundles.bundle";
        writeBundle(path, {{BundleManifest::kEntryName, entryText}});
        auto bundle = Bundle::open(path.string());
        if (!bundle) return nullptr;
        return std::dynamic_pointer_cast<BundleManifest>(bundle->loadAsset("AssetBundleManifest"));
    }
};

TEST_F(BundleManifestTest, ListsBundlesWithDirectAndAllDependencies) {
    auto manifest = loadFromBundle(BundleManifest::toJson(listing));
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->GetAllAssetBundles(), (Names{"ui.bundle", "common.bundle", "fonts.bundle", "base.bundle"}));
    EXPECT_EQ(manifest->GetDirectDependencies("ui.bundle"), (Names{"common.bundle", "fonts.bundle"}));
    EXPECT_EQ(manifest->GetDirectDependencies("UI.Bundle"), (Names{"common.bundle", "fonts.bundle"}));
    // Dependencies come before what needs them, each once: the order to open them in.
    EXPECT_EQ(manifest->GetAllDependencies("ui.bundle"), (Names{"base.bundle", "common.bundle", "fonts.bundle"}));
    // `fonts.bundle` names base first, then common. Base goes in first; common needs base, which
    // is already there, so just common follows.
    EXPECT_EQ(manifest->GetAllDependencies("fonts.bundle"), (Names{"base.bundle", "common.bundle"}));
    EXPECT_TRUE(manifest->GetAllDependencies("base.bundle").empty());
    // Unknown names give empty lists, the same answer as for a bundle without dependencies.
    EXPECT_TRUE(manifest->GetDirectDependencies("unknown.bundle").empty());
    EXPECT_TRUE(manifest->GetAllDependencies("unknown.bundle").empty());

    const core::ClassInfo* cls = core::TypeRegistry::instance().find("Engine.AssetBundleManifest");
    ASSERT_TRUE(cls);
    EXPECT_EQ(manifest->hostClass(), cls);
    core::Value deps = cls->findMethod("GetDirectDependencies")->call(manifest.get(), {core::Value(std::string("common.bundle"))});
    ASSERT_TRUE(deps.isArray());
    ASSERT_EQ(deps.asArray().size(), 1u);
    EXPECT_EQ(deps.asArray()[0].asText(), "base.bundle");
}

TEST_F(BundleManifestTest, ACycleIsWalkedOnce) {
    // From a the walk reaches b, whose dependency a is where it began. It stops there and leaves a
    // out of its own result.
    BundleManifest manifest({{"a.bundle", {"b.bundle"}}, {"b.bundle", {"a.bundle"}}});
    EXPECT_EQ(manifest.GetAllDependencies("a.bundle"), (Names{"b.bundle"}));
}

TEST_F(BundleManifestTest, BadEntryFailsToLoadWithALineNamingBundleAndEntry) {
    // In order: JSON cut short, a top level that is no object, a bundle without a name, and a
    // dependency that is a number instead of a string.
    const std::vector<std::string> bad = {"{\"bundles\": [", "[1, 2]", R"({"bundles": [{"dependencies": []}]})",
                                          R"({"bundles": [{"name": "a.bundle", "dependencies": [3]}]})"};
    for (const std::string& text : bad) {
        warnings.clear();
        EXPECT_FALSE(loadFromBundle(text)) << text;
        ASSERT_EQ(warnings.size(), 1u) << text;
        EXPECT_NE(warnings[0].find((dir / "bundles.bundle").string()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(BundleManifest::kEntryName), std::string::npos) << warnings[0];
        // Each round writes to the same path, so this round's bundle is closed before its file is
        // written over.
        Bundle::unloadAll(true);
    }
}

} // namespace
