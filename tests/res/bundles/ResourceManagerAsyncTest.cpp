// The asset bundle service's routines: the bundle, asset and scene routines, their key rules, when their
// callbacks run, overlapping opens, refused cycles, and the behaviour that runs them.
#include "ResourceManagerTestSupport.h"

#include "core/Error.h"
#include "engine/object/LifeCycle.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

namespace restest {
namespace {

using engine::Bundle;
using engine::SceneManager;

// Builds a scene with one object named after it: "menu" gives a scene "menu" holding "menu-root",
// which a test can look up to see that the scene is loaded. The name is pasted in unescaped, so it
// must not contain quotes or backslashes.
std::string sceneJson(const std::string& name) {
    return R"({"name": ")" + name + R"(", "objects": [{"name": ")" + name + R"(-root"}]})";
}

// Adds nothing to the fixture; the separate type groups the routine tests under a suite name of
// their own.
class ResourceRoutinesTest : public ResourceManagerTest {};

// The chain is walked depth first: main needs a and b, and a needs c, so c opens first, then a, b
// and main. The result has one slot per requested name, in request order, so the dependencies take
// no slot and the failed name keeps an empty one.
TEST_F(ResourceRoutinesTest, BundlesOpenOverFramesDependenciesFirst) {
    manifest({{"main", {"a", "b"}}, {"a", {"c"}}, {"b", {}}, {"c", {}}});
    for (const char* n : {"main", "a", "b", "c"}) texts(n, {"x"});
    Recorded done;
    ResourceManager::LoadBundlesAsync({"main", "missing"}, done.fn);
    // With files still to open the callback must wait for later frames; only a fully cached
    // request, as at the end of this test, calls back inside the starting call.
    EXPECT_TRUE(done.calls.empty());
    EXPECT_EQ(opened(), std::vector<std::string>{}); // nothing opens inside the starting call
    const int frames = ticksUntil([&] { return !done.calls.empty(); });
    EXPECT_EQ(frames, 5); // one open per frame: c, a, b, main, then the missing one
    EXPECT_EQ(opened(), (std::vector<std::string>{"c", "a", "b", "main"}));
    ASSERT_EQ(done.calls.size(), 1u);
    const core::Values& list = done.list();
    ASSERT_EQ(list.size(), 2u);
    // By now LoadBundle answers from the cache, so equal pointers show that the routine stored the
    // very object it handed to the callback.
    EXPECT_EQ(list[0].as<Bundle>(), ResourceManager::LoadBundle("main").get());
    EXPECT_TRUE(list[1].isNil());
    EXPECT_TRUE(ResourceManager::hasBundleEntry("missing")); // a failed open is remembered here too

    // Everything cached: the callback runs before the starting call returns, and nothing opens.
    Recorded again;
    // The count is compared with an earlier reading rather than a fixed number, because it also
    // covers the manifest's own bundle, which opened() leaves out.
    const std::size_t open = openCount();
    ResourceManager::LoadBundlesAsync({"main", "c"}, again.fn);
    ASSERT_EQ(again.calls.size(), 1u);
    EXPECT_EQ(again.list()[0].as<Bundle>(), list[0].as<Bundle>());
    EXPECT_EQ(openCount(), open);
}

// The cache key and the file name part ways here: the entry is stored under "UI", while the file
// that is opened is the lower-case "ui". A later request for "ui" would therefore not find this
// entry.
TEST_F(ResourceRoutinesTest, TheBundleRoutineKeysByTheNameAsGiven) {
    manifest({{"ui", {}}});
    texts("ui", {"title"});
    Recorded done;
    ResourceManager::LoadBundlesAsync({"UI"}, done.fn);
    ticksUntil([&] { return !done.calls.empty(); });
    EXPECT_TRUE(ResourceManager::hasBundleEntry("UI"));
    EXPECT_FALSE(ResourceManager::hasBundleEntry("ui"));
    ASSERT_NE(done.list()[0].as<Bundle>(), nullptr);
    EXPECT_EQ(engine::lowerStem(done.list()[0].as<Bundle>()->path()), "ui"); // the lower-case file
}

// Unlike the bundle routine, this one lower-cases the bundle name before using it as a key, but
// leaves the asset name in its key as given: "UI" with "Title" is stored as "ui/Title", while the
// bundle itself is still found to hold "title".
TEST_F(ResourceRoutinesTest, TheAssetRoutineLowerCasesTheBundleName) {
    manifest({{"ui", {}}});
    texts("ui", {"title"});
    Recorded done;
    ResourceManager::LoadAssetsAsync("UI", {"Title", "nothing"}, done.fn);
    ticksUntil([&] { return !done.calls.empty(); });
    ASSERT_EQ(done.calls.size(), 1u);
    const core::Values& list = done.list();
    ASSERT_EQ(list.size(), 2u);
    auto* title = list[0].as<engine::TextAsset>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "ui:title");
    EXPECT_TRUE(list[1].isNil());
    EXPECT_TRUE(ResourceManager::hasBundleEntry("ui"));
    EXPECT_FALSE(ResourceManager::hasBundleEntry("UI"));
    EXPECT_TRUE(ResourceManager::hasAssetEntry("ui/Title"));
    EXPECT_TRUE(ResourceManager::hasAssetEntry("ui/nothing")); // the engine's empty answer is remembered
    // The synchronous loader sees the same entries when given the same names.
    EXPECT_EQ(ResourceManager::LoadAsset("ui", "Title").get(), title);
}

// Only the bundle's failure is remembered. The synchronous LoadAsset differs: it also stores an
// empty asset entry when the bundle is missing, so the two loaders must not be assumed to leave
// the same cache behind.
TEST_F(ResourceRoutinesTest, TheAssetRoutineRemembersNothingForAMissingBundle) {
    Recorded done;
    ResourceManager::LoadAssetsAsync("ghost", {"a"}, done.fn);
    ticksUntil([&] { return !done.calls.empty(); });
    ASSERT_EQ(done.calls.size(), 1u);
    EXPECT_TRUE(done.list()[0].isNil());
    EXPECT_FALSE(ResourceManager::hasAssetEntry("ghost/a"));
    EXPECT_TRUE(ResourceManager::hasBundleEntry("ghost"));
}

TEST_F(ResourceRoutinesTest, AssetRoutinesWithNothingToWaitForCallBackAtOnce) {
    manifest({{"ui", {}}});
    texts("ui", {"a"});
    Recorded empty;
    // An empty name list still calls back, once and with an empty list, so a caller that counts
    // callbacks is not left waiting.
    ResourceManager::LoadAssetsAsync("ui", {}, empty.fn);
    ASSERT_EQ(empty.calls.size(), 1u);
    EXPECT_TRUE(empty.list().empty());

    // Fills the key "ui/a" beforehand; the routine below lower-cases "UI" to the same key and so
    // finds it without waiting for a frame.
    ResourceManager::LoadAsset("ui", "a");
    Recorded cached;
    ResourceManager::LoadAssetsAsync("UI", {"a"}, cached.fn);
    ASSERT_EQ(cached.calls.size(), 1u);
    EXPECT_EQ(cached.list()[0].as<engine::Asset>(), ResourceManager::LoadAsset("ui", "a").get());
    ResourceManager::LoadAssetsAsync("ui", {"a"}, nullptr); // no callback: fine
}

TEST_F(ResourceRoutinesTest, TheAssetRoutineReloadsAStaleEntry) {
    manifest({{"ui", {}}});
    texts("ui", {"a"});
    // Keeping this pointer also keeps the old object's memory in use, so the fresh asset cannot
    // land at the same address and spoil the comparison below.
    auto old = ResourceManager::LoadAsset("ui", "a");
    // Unloading destroys the asset but leaves its key in the cache. The routine has to notice that
    // the entry is stale and load again instead of handing out the destroyed object.
    ResourceManager::UnloadBundle("ui");
    Recorded done;
    ResourceManager::LoadAssetsAsync("ui", {"a"}, done.fn);
    ticksUntil([&] { return !done.calls.empty(); });
    ASSERT_EQ(done.calls.size(), 1u);
    auto* fresh = done.list()[0].as<engine::Asset>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old.get());
    EXPECT_FALSE(fresh->destroyed());
}

// All three routines start before a frame has run, so none finds a cached bundle. The later ones
// must join the open already under way; opening ui or common a second time would give callers
// different bundle objects.
TEST_F(ResourceRoutinesTest, OverlappingOpensOfOneBundleShareOneOpen) {
    manifest({{"ui", {"common"}}, {"common", {}}});
    texts("ui", {"a"});
    texts("common", {"b"});
    Recorded first, second, assets;
    ResourceManager::LoadBundlesAsync({"ui"}, first.fn);
    ResourceManager::LoadBundlesAsync({"ui"}, second.fn);
    ResourceManager::LoadAssetsAsync("ui", {"a"}, assets.fn);
    ticksUntil([&] { return !first.calls.empty() && !second.calls.empty() && !assets.calls.empty(); });
    EXPECT_EQ(opened(), (std::vector<std::string>{"common", "ui"})); // each file once
    // Reading a list needs a recorded call, so the test stops here if one of the callbacks did not
    // run.
    ASSERT_FALSE(first.calls.empty() || second.calls.empty() || assets.calls.empty());
    EXPECT_EQ(first.list()[0].as<Bundle>(), second.list()[0].as<Bundle>());
    EXPECT_NE(assets.list()[0].as<engine::Asset>(), nullptr);
}

// The routine has started but not finished when the synchronous call fills the cache. The entry
// already there wins: the routine drops its own copy and reports the cached one, so the pointer
// handed out earlier stays valid.
TEST_F(ResourceRoutinesTest, AnOpenOvertakenByASynchronousLoadGivesWay) {
    manifest({{"ui", {}}});
    texts("ui", {"a"});
    Recorded done;
    ResourceManager::LoadBundlesAsync({"ui"}, done.fn);
    auto sync = ResourceManager::LoadBundle("ui"); // cannot wait: opens and caches at once
    ticksUntil([&] { return !done.calls.empty(); });
    ASSERT_EQ(done.calls.size(), 1u);
    EXPECT_EQ(done.list()[0].as<Bundle>(), sync.get());
    EXPECT_EQ(opened(), std::vector<std::string>{"ui"}); // the second copy was closed again
    EXPECT_EQ(ResourceManager::LoadBundle("ui"), sync);
}

// The synchronous loader throws on a cycle, but here the starting call has already returned, so
// the refusal goes to the log and to an empty slot. The remaining names still load.
TEST_F(ResourceRoutinesTest, ACycleIsLoggedAndReportedAsAnEmptyEntry) {
    manifest({{"a", {"b"}}, {"b", {"a"}}, {"ok", {}}});
    for (const char* n : {"a", "b", "ok"}) texts(n, {"t"});
    Recorded done;
    ResourceManager::LoadBundlesAsync({"a", "ok"}, done.fn);
    const int frames = ticksUntil([&] { return !done.calls.empty(); });
    // A followed cycle would never end, so the frame count is bounded as well as the result.
    EXPECT_LT(frames, 50);
    ASSERT_EQ(done.calls.size(), 1u);
    EXPECT_TRUE(done.list()[0].isNil());
    EXPECT_NE(done.list()[1].as<Bundle>(), nullptr);
    EXPECT_TRUE(logged(problems, "bundle a is refused: its dependencies form a cycle (a -> b -> a)"));
    // Neither a nor b was opened: the cycle is found before the first file of the chain is
    // touched.
    EXPECT_EQ(opened(), std::vector<std::string>{"ok"});
    // A refusal leaves no entry, unlike a file that failed to open, so the next request for a is
    // checked afresh.
    EXPECT_FALSE(ResourceManager::hasBundleEntry("a"));

    Recorded assets; // the asset routine finds no bundle and remembers nothing
    ResourceManager::LoadAssetsAsync("b", {"t"}, assets.fn);
    ticksUntil([&] { return !assets.calls.empty(); });
    ASSERT_EQ(assets.calls.size(), 1u);
    EXPECT_TRUE(assets.list()[0].isNil());
    EXPECT_FALSE(ResourceManager::hasAssetEntry("b/t"));
}

// The synchronous side behaves differently without a manifest: it opens the package copy and
// leaves neither a bundle nor an asset entry. The routine stores both.
TEST_F(ResourceRoutinesTest, WithoutAManifestTheRoutineOpensTheBundleAloneAndCachesIt) {
    texts("ui", {"a"});
    Recorded done;
    ResourceManager::LoadAssetsAsync("ui", {"a"}, done.fn);
    ticksUntil([&] { return !done.calls.empty(); });
    ASSERT_EQ(done.calls.size(), 1u);
    EXPECT_NE(done.list()[0].as<engine::Asset>(), nullptr);
    EXPECT_TRUE(ResourceManager::hasBundleEntry("ui"));
    EXPECT_TRUE(ResourceManager::hasAssetEntry("ui/a"));
}

// Destroying the behaviour ends the routine, so its callback never runs, but the open it had begun
// still completes and its bundle goes into the cache.
TEST_F(ResourceRoutinesTest, RoutinesStopWithTheirBehaviourButTheOpenStillLands) {
    manifest({{"ui", {}}});
    texts("ui", {"a"});
    Recorded done;
    ResourceManager::LoadBundlesAsync({"ui"}, done.fn);
    engine::LifeCycle::DestroyImmediate(hostObject);
    tick(3);
    EXPECT_TRUE(done.calls.empty());
    EXPECT_TRUE(ResourceManager::hasBundleEntry("ui")); // the file was opened: it is not lost
    EXPECT_EQ(ResourceManager::RoutineHost(), nullptr); // no quiet move to another behaviour
    // The bundle is cached and could be answered at once, yet the start is still refused: the need
    // for a behaviour comes before the cache.
    EXPECT_THROW(ResourceManager::LoadBundlesAsync({"ui"}, done.fn), core::Error);
}

TEST_F(ResourceRoutinesTest, WithNoBehaviourToRunOnTheStartIsRefused) {
    ResourceManager::SetRoutineHost(nullptr); // back to the script host manager, which has not booted here
    EXPECT_EQ(ResourceManager::RoutineHost(), nullptr);
    try {
        // The error is raised by the starting call itself, so a caller learns at once that no
        // callback will come.
        ResourceManager::LoadAssetsAsync("ui", {"a"}, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const core::Error& e) {
        EXPECT_NE(std::string(e.what()).find("no behaviour runs its routines"), std::string::npos);
    }
}

// A plain scene load replaces what was open, so the new scene is the only one and already active.
// Asking for setActive then has nothing left to do, which the missing log line shows.
TEST_F(ResourceRoutinesTest, LoadSceneWithOneOpenSceneHasNoActivationStep) {
    manifest({{"scenes", {}}});
    packaged("scenes", {{"assets/scenes/menu.scene", sceneJson("menu")}});
    Recorded done;
    ResourceManager::LoadSceneAsync("menu", "scenes", true, done.fn);
    ticksUntil([&] { return !done.calls.empty(); });
    ASSERT_EQ(done.calls.size(), 1u);
    // Scene callbacks get no arguments, unlike the bundle and asset callbacks, which get one list.
    EXPECT_TRUE(done.calls[0].empty()); // an empty argument array
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "menu");
    EXPECT_FALSE(logged(infos, "Activating scene"));
}

TEST_F(ResourceRoutinesTest, AnAdditiveSceneWithSetActiveBecomesTheActiveScene) {
    manifest({{"scenes", {}}});
    packaged("scenes", {{"assets/scenes/menu.scene", sceneJson("menu")}, {"assets/scenes/hud.scene", sceneJson("hud")}});
    Recorded menu, hud, quiet;
    ResourceManager::LoadSceneAsync("menu", "scenes", false, menu.fn);
    ticksUntil([&] { return !menu.calls.empty(); });
    // The additive load starts only after menu is in place, so the count of 2 and both root
    // objects prove that hud was added beside it.
    ResourceManager::LoadSceneAdditiveAsync("hud", "scenes", true, hud.fn);
    ticksUntil([&] { return !hud.calls.empty(); });
    ASSERT_EQ(hud.calls.size(), 1u);
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "hud");
    EXPECT_TRUE(logged(infos, "Activating scene hud"));
    EXPECT_NE(engine::SceneObject::Find("hud-root"), nullptr);
    EXPECT_NE(engine::SceneObject::Find("menu-root"), nullptr);

    // Without setActive the added scene stays in the background.
    SceneManager::SetActiveScene(SceneManager::GetSceneAt(0));
    // Loading hud once more adds another copy instead of reusing the open one, so the count goes
    // from 2 to 3.
    ResourceManager::LoadSceneAdditiveAsync("hud", "scenes", false, quiet.fn);
    ticksUntil([&] { return !quiet.calls.empty(); });
    EXPECT_EQ(SceneManager::sceneCount(), 3);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "menu");
}

// The callback tells that the routine has ended, not that a scene was loaded; the failure itself
// shows in the log. The bundle is present here, so only the scene name is at fault.
TEST_F(ResourceRoutinesTest, ASceneThatCannotBeLoadedIsLoggedAndStillCallsBack) {
    manifest({{"scenes", {}}});
    packaged("scenes", {{"assets/scenes/menu.scene", sceneJson("menu")}});
    Recorded done;
    ResourceManager::LoadSceneAsync("nowhere", "scenes", true, done.fn);
    ticksUntil([&] { return !done.calls.empty(); });
    EXPECT_EQ(done.calls.size(), 1u);
    EXPECT_TRUE(logged(problems, "no open bundle holds a scene named \"nowhere\""));
}

} // namespace
} // namespace restest
