/*
 * Follows bundles through their whole life: opening from disk, from memory or in a later frame,
 * finding assets by name, dropping and rereading their data, and closing. Several tests share one
 * small sample archive, while others write their own to control the exact bytes. Asynchronous work
 * finishes when a test runs MainQueue by hand, so no frame loop is needed. Scenes of an open
 * bundle also show up in SceneCatalog, which hands out the bundle's own cached objects.
 */
#include "engine/asset/Bundle.h"

#include <gtest/gtest.h>
#include <zip.h>

#include "BundleTestSupport.h"
#include "core/ClassBuilder.h"
#include "core/TypeRegistry.h"
#include "engine/asset/Texture.h"
#include "engine/object/MainQueue.h"
#include "engine/scene/SceneCatalog.h"

using namespace hearth;
using namespace hearth::engine;
using namespace hearth::engine::testing;

namespace {

class BundleTest : public BundleFilesTest {
protected:
    // The two dup.txt entries share a short name on purpose, and the scene entry is what puts
    // `level1` into SceneCatalog. Tests rely on there being exactly four entries.
    fs::path sample() {
        const fs::path path = dir / "ui.bundle";
        writeBundle(path, {{"assets/ui/x/dup.txt", "first"},
                           {"assets/ui/y/dup.txt", "second"},
                           {"assets/scripts/ui/main.bytes", "print('hi')"},
                           {"assets/ui/levels/level1.scene", R"({"name":"Level1","objects":[]})"}});
        return path;
    }
};

TEST_F(BundleTest, LoadsByFullOrShortNameInAnyCaseAndCachesTheObject) {
    auto bundle = Bundle::open(sample().string());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->name(), "ui");
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"assets/scripts/ui/main.bytes", "assets/ui/levels/level1.scene",
                                        "assets/ui/x/dup.txt", "assets/ui/y/dup.txt"}));
    auto main = bundle->loadAsset("assets/scripts/ui/main.bytes");
    ASSERT_TRUE(main);
    EXPECT_EQ(main->name(), "main");
    EXPECT_EQ(dynamic_cast<TextAsset&>(*main).text(), "print('hi')");
    // The pointers are compared, not the texts: each spelling must lead to the one cached object.
    // A short name works with or without its extension.
    for (const char* name : {"MAIN", "main", "Assets/Scripts/UI/Main.Bytes", "main.bytes"}) {
        EXPECT_EQ(bundle->loadAsset(name), main) << name;
        EXPECT_TRUE(bundle->contains(name)) << name;
    }
    // A short name shared by two entries gives the first in archive order.
    auto dup = std::dynamic_pointer_cast<TextAsset>(bundle->loadAsset("Dup"));
    ASSERT_TRUE(dup);
    EXPECT_EQ(dup->text(), "first");
    EXPECT_EQ(std::dynamic_pointer_cast<TextAsset>(bundle->loadAsset("assets/ui/y/dup.txt"))->text(), "second");
    EXPECT_FALSE(bundle->loadAsset("missing"));
    // A folder prefix of existing entries is not an asset itself.
    EXPECT_FALSE(bundle->contains("assets/ui"));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(BundleTest, BadFilesOpenAsNoBundleWithOneWarning) {
    // The noise holds a zero byte in the middle, so its length is taken from sizeof, less one for
    // the closing zero. Building the string from the bare pointer would stop at that inner zero.
    static const char kNoise[] = "\x13\x37\xfe\x01 not a zip at all, just noise \x00\xff";
    // The bytes of a valid archive, from which the damaged cases are cut.
    const std::string good = [&] {
        sample();
        return readFile(dir / "ui.bundle");
    }();
    struct Case {
        const char* label;
        std::string bytes; // written to the file; "missing" writes nothing
    };
    // A zip ends with a record of at least 22 bytes that leads to its directory. Dropping the last
    // 10 bytes leaves nearly the whole file in place but breaks that record.
    const std::vector<Case> cases = {
        {"missing", {}},
        {"empty", ""},
        {"truncated", good.substr(0, good.size() / 2)},
        {"cut before the end record", good.substr(0, good.size() - 10)},
        {"random bytes", std::string(kNoise, sizeof kNoise - 1)},
    };
    for (const Case& c : cases) {
        warnings.clear();
        const fs::path path = dir / (std::string(c.label) + ".bundle");
        // With no file written, `missing` tests an absent path on disk; in memory it is the same
        // as `empty`, since its bytes are empty too.
        if (std::string(c.label) != "missing") writeFile(path, c.bytes);
        EXPECT_FALSE(Bundle::open(path.string())) << c.label;
        EXPECT_FALSE(Bundle::openMemory(c.bytes, c.label)) << c.label;
        ASSERT_EQ(warnings.size(), 2u) << c.label; // one for each way of opening
        // The disk open ran first, so its warning is the first one and must name the path.
        EXPECT_NE(warnings[0].find(path.string()), std::string::npos) << warnings[0];
        // Callers that take the reason decide what to log: opening that way logs nothing.
        std::string why, memoryWhy;
        EXPECT_FALSE(Bundle::open(path.string(), why)) << c.label;
        EXPECT_FALSE(Bundle::openMemory(c.bytes, c.label, memoryWhy)) << c.label;
        EXPECT_NE(why.find(path.string()), std::string::npos) << c.label << ": " << why;
        EXPECT_FALSE(memoryWhy.empty()) << c.label;
        EXPECT_EQ(warnings.size(), 2u) << c.label;
    }
}

TEST_F(BundleTest, DamagedEntryLoadsAsNullWhileTheOthersStillLoad) {
    const fs::path path = dir / "d.bundle";
    // Pictures are stored uncompressed, so the entry's bytes can be found in the file and damaged.
    const std::string pixels = "pixels-that-get-damaged";
    writeBundle(path, {{"assets/d/a.png", pixels}, {"assets/d/b.txt", "fine"}});
    std::string bytes = readFile(path);
    // Finding the picture's bytes in the raw file proves that they were stored as they are;
    // otherwise the damage below would have no known place to go.
    const auto at = bytes.find(pixels);
    ASSERT_NE(at, std::string::npos);
    // XOR with a nonzero value is sure to change the byte, while the file keeps its length and
    // directory. The archive therefore still opens, and the fault shows when this entry is read.
    bytes[at + 3] ^= 0x55;
    writeFile(path, bytes);
    auto bundle = Bundle::open(path.string());
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(bundle->loadAsset("a"));
    // Counted before `b` is loaded, so the warning belongs to the damaged entry.
    EXPECT_EQ(warnings.size(), 1u);
    ASSERT_TRUE(bundle->loadAsset("b"));
}

TEST_F(BundleTest, AnAssetWhoseDataIsUnloadedStaysTheSameObjectAndReadsItAgainOnUse) {
    const fs::path path = dir / "d.bundle";
    Texture picture(2, 1);
    // One pixel is set to red so that the reread below can be told from a blank picture.
    picture.setPixel(1, 0, {1, 0, 0, 1});
    writeBundle(path, {{"assets/d/a.png", picture.encodePng()}, {"assets/d/b.txt", "words"},
                       {"assets/d/c.prefab", R"({"name": "C"})"}});
    auto bundle = Bundle::open(path.string());
    ASSERT_TRUE(bundle);
    auto texture = std::dynamic_pointer_cast<Texture>(bundle->loadAsset("a"));
    auto text = std::dynamic_pointer_cast<TextAsset>(bundle->loadAsset("b"));
    auto prefab = std::dynamic_pointer_cast<PrefabAsset>(bundle->loadAsset("c"));
    ASSERT_TRUE(texture && text && prefab);
    for (Asset* a : std::initializer_list<Asset*>{texture.get(), text.get(), prefab.get()}) {
        // Dropping the data is not destroying the asset: the object stays valid and is merely
        // marked as unloaded.
        a->unloadData();
        EXPECT_TRUE(a->dataUnloaded()) << a->name();
        EXPECT_FALSE(a->destroyed()) << a->name();
    }
    EXPECT_EQ(bundle->loadAsset("a"), texture); // the bundle hands out the same objects
    EXPECT_EQ(bundle->loadAsset("b"), text);
    EXPECT_EQ(texture->getPixel(1, 0).r, 1.0f); // each reads its data again when used
    // 2 x 1 pixels with four channels each make 8 values.
    EXPECT_EQ(texture->pixels().size(), 8u);
    EXPECT_EQ(text->text(), "words");
    EXPECT_EQ(prefab->json(), R"({"name": "C"})");
    for (Asset* a : std::initializer_list<Asset*>{texture.get(), text.get(), prefab.get()})
        EXPECT_FALSE(a->dataUnloaded()) << a->name();

    // With its bundle closed there is nothing to read it back from: it stays without its data.
    text->unloadData();
    // Passing false keeps the asset objects alive, so `text` can still be used afterwards. Its
    // read finds no source, gives an empty string without a warning, and leaves the asset marked
    // as unloaded.
    bundle->unload(false);
    EXPECT_EQ(text->text(), "");
    EXPECT_TRUE(text->dataUnloaded());
    EXPECT_TRUE(warnings.empty());
}

TEST_F(BundleTest, UnloadClosesTheBundleAndRemovesItsScenes) {
    // Both ways of unloading must close the bundle and clear the catalog; they differ in what
    // happens to assets already handed out.
    for (bool unloadObjects : {true, false}) {
        auto bundle = Bundle::open(sample().string());
        ASSERT_TRUE(bundle);
        EXPECT_TRUE(SceneCatalog::contains("LEVEL1"));
        auto scene = SceneCatalog::find("level1");
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene, bundle->loadAsset("level1")); // the catalog loads through the bundle's cache
        // The shared pointer returned here is a temporary, so after this line the test itself
        // holds `main` through the handle alone.
        core::ObjectRef handle(bundle->loadAsset("main"));
        core::ObjectRef bundleHandle(bundle);
        ASSERT_TRUE(handle);

        bundle->unload(unloadObjects);
        EXPECT_FALSE(bundle->isOpen());
        // The bundle counts as missing in both modes, even though the local shared pointer still
        // keeps its memory alive. That is why the calls on it below can be made and give empty
        // answers.
        EXPECT_TRUE(bundleHandle.isMissing());
        EXPECT_FALSE(SceneCatalog::contains("level1"));
        EXPECT_TRUE(Bundle::openBundles().empty());
        EXPECT_FALSE(bundle->loadAsset("main"));
        EXPECT_TRUE(bundle->GetAllAssetNames().empty());
        // Without unloading the objects, a handle to an asset stays valid even though nothing else holds it.
        bundle.reset();
        scene.reset();
        EXPECT_EQ(bool(handle), !unloadObjects) << unloadObjects;
        EXPECT_EQ(handle.isMissing(), unloadObjects) << unloadObjects;
    }
}

TEST_F(BundleTest, AsyncOpenAndLoadCompleteOnlyInALaterFrame) {
    const std::string path = sample().string();
    // Runs whatever is already queued, so that the next run handles the two opens started below.
    MainQueue::runPending();
    auto open = Bundle::openAsync(path);
    auto bad = Bundle::openAsync((dir / "none.bundle").string());
    int completions = 0;
    open->onCompleted([&] { ++completions; });
    EXPECT_FALSE(open->isDone());
    EXPECT_FALSE(bad->isDone());
    // Nothing is registered as open until the queue has run, so callers cannot find the bundle
    // early.
    EXPECT_TRUE(Bundle::openBundles().empty());

    MainQueue::runPending();
    ASSERT_TRUE(open->isDone());
    ASSERT_TRUE(open->bundle());
    EXPECT_EQ(completions, 1);
    // Failure also counts as done: the request completes with a null bundle, so waiting code does
    // not hang.
    EXPECT_TRUE(bad->isDone());
    EXPECT_FALSE(bad->bundle());

    auto load = open->bundle()->loadAssetAsync("MAIN");
    auto none = open->bundle()->loadAssetAsync("nothing");
    EXPECT_FALSE(load->isDone());
    MainQueue::runPending();
    ASSERT_TRUE(load->isDone());
    // The asynchronous load ends in the same cache as the direct one, whatever the case of the
    // name.
    EXPECT_EQ(load->asset(), open->bundle()->loadAsset("main"));
    EXPECT_TRUE(none->isDone());
    EXPECT_FALSE(none->asset());
}

TEST_F(BundleTest, ScriptsReachBundlesAndTextAssetsThroughTheRegistry) {
    auto bundle = Bundle::open(sample().string());
    ASSERT_TRUE(bundle);
    auto& registry = core::TypeRegistry::instance();
    const core::ClassInfo* cls = registry.find("Engine.AssetBundle");
    ASSERT_TRUE(cls);
    EXPECT_EQ(bundle->hostClass(), cls);

    // From here on the bundle is used as a script would use it, with methods looked up by name and
    // arguments passed as Values.
    core::Value asset = cls->findMethod("LoadAsset")->call(bundle.get(), {core::Value(std::string("Main"))});
    ASSERT_TRUE(asset.isObject());
    core::Object* text = asset.asObject();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->hostClass(), registry.find("Engine.TextAsset"));
    const core::ClassInfo* textClass = registry.find("Engine.TextAsset");
    EXPECT_EQ(textClass->findProperty("text")->read(text).asText(), "print('hi')");
    // `text` and `bytes` read the same asset but differ in the kind of Value they give.
    EXPECT_EQ(textClass->findProperty("bytes")->read(text).kind(), core::ValueKind::Bytes);
    EXPECT_EQ(textClass->findProperty("name")->read(text).asText(), "main");

    core::Value names = cls->findMethod("GetAllAssetNames")->call(bundle.get(), {});
    ASSERT_TRUE(names.isArray());
    EXPECT_EQ(names.asArray().size(), 4u);
    cls->findMethod("Unload")->call(bundle.get(), {core::Value(true)});
    EXPECT_FALSE(bundle->isOpen());
    // The Value notices that its object is gone and gives null. The raw pointer `text` has no such
    // check, so it is not used after the unload.
    EXPECT_FALSE(asset.asObject()); // the asset is missing to scripts now
}

} // namespace
