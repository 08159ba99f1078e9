// Scenes: single and additive loads from the scene catalog, objects kept across loads, asynchronous loads,
// and what a bad request leaves behind (nothing changed).
#include "../SceneTestSupport.h"

#include "core/Error.h"
#include "engine/asset/Asset.h"
#include "engine/object/LifeCycle.h"
#include "engine/object/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneCatalog.h"
#include "engine/scene/SceneManager.h"

namespace scenetest {
namespace {

using Lines = std::vector<std::string>;

// The leading slash makes the reference start from the scene's roots. Other is a separate tree
// listed after M, so it can be found only once all the roots are built.
const char* kMain = R"({"name": "Main", "objects": [
  {"name": "M", "components": [{"type": "Recorder", "tag": "m", "target": {"ref": "/Other"}}]},
  {"name": "Other"}]})";
// Has no name of its own, so the scene takes the one it is loaded by.
const char* kExtra = R"({"objects": [{"name": "E", "components": [{"type": "Recorder", "tag": "e"}]}]})";
// A number where the tag field wants a string, so the failure comes while the scene is being
// built, after its name was found in the catalog.
const char* kBroken = R"({"objects": [{"name": "X", "components": [{"type": "Recorder", "tag": 5}]}]})";

// Waits for the load, then notes the last open scene. The operation is taken by value because a
// coroutine keeps its own copy of such a parameter, which holds the operation through the
// suspension.
Routine awaitLoad(std::shared_ptr<AsyncOperation> op) {
    co_await op;
    journal().push_back("loaded:" + SceneManager::GetSceneAt(SceneManager::sceneCount() - 1)->name());
}

// Puts the three test scenes in the catalog with the fixture as their owner, so TearDown can take
// them all out with one call.
class SceneManagerTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The first entry spells out std::pair so the list's element type can be deduced; the bare
        // braces then convert to it. Each load calls the lambda, which makes a fresh asset from
        // the text.
        for (auto [name, json] : {std::pair{"main", kMain}, {"extra", kExtra}, {"broken", kBroken}})
            SceneCatalog::add(name, this, [json = json] { return std::make_shared<SceneAsset>(json); });
    }
    void TearDown() override {
        SceneCatalog::removeOwner(this);
        EngineFixture::TearDown();
    }
    // The scene for kept objects is not among these names: the list reads just "Main" while Keeper
    // is alive.
    static std::vector<std::string> openNames() {
        std::vector<std::string> names;
        for (Scene* s : SceneManager::openScenes()) names.push_back(s->name());
        return names;
    }
};

// Follows kept objects through two single loads with an additive one in between; the journal shows
// the order of tearing down and waking.
TEST_F(SceneManagerTest, SingleLoadsReplaceTheOpenScenesAndKeptObjectsSurvive) {
    SceneObject* keeper = SceneObject::New("Keeper");
    addRecorder(keeper, "keep");
    SceneObject* keptChild = SceneObject::New("KeptChild");
    keptChild->transform()->SetParent(keeper->transform());
    addRecorder(SceneObject::New("Doomed"), "doomed");
    SceneManager::KeepAcrossScenes(keptChild->transform()); // keeps the whole tree, from its root
    // Shares ownership of the scene object, so it can still be asked about its state after the
    // load has closed it.
    std::shared_ptr<Scene> first = std::static_pointer_cast<Scene>(SceneManager::GetActiveScene()->shared_from_this());
    takeJournal();

    Scene* main = SceneManager::LoadScene("main");
    // The old scene is taken down completely before the new one wakes. Keeper writes nothing,
    // since moving it to the kept scene neither disables nor wakes it again.
    EXPECT_EQ(takeJournal(), (Lines{"doomed:OnDisable", "doomed:OnDestroy", "m:Awake", "m:OnEnable"}));
    EXPECT_EQ(main->name(), "Main");
    EXPECT_EQ(SceneManager::GetActiveScene(), main);
    EXPECT_EQ(openNames(), (Lines{"Main"}));
    EXPECT_FALSE(first->isLoaded());
    EXPECT_EQ(first->rootCount(), 0);
    EXPECT_EQ(keeper->scene(), SceneManager::keptScene());
    EXPECT_EQ(keptChild->scene(), SceneManager::keptScene());
    EXPECT_TRUE(keeper->activeInHierarchy());
    // References across the scene's trees resolve from its roots.
    auto* m = SceneObject::Find("M")->GetComponent<Recorder>();
    EXPECT_EQ(m->target.get(), SceneObject::Find("Other"));

    // The second argument asks for an additive load: nothing is closed, so the journal holds only
    // the new scene's lines.
    Scene* extra = SceneManager::LoadScene("extra", true);
    EXPECT_EQ(takeJournal(), (Lines{"e:Awake", "e:OnEnable"}));
    EXPECT_EQ(extra->name(), "extra") << "a scene without a name is called as it was loaded";
    EXPECT_EQ(openNames(), (Lines{"Main", "extra"}));
    EXPECT_EQ(SceneManager::GetActiveScene(), main) << "an additive load keeps the active scene";

    SceneManager::LoadScene("main");
    // A single load closes every open scene, including the additive one, in the order they were
    // opened, and disables and destroys the objects of one before going on to the next.
    EXPECT_EQ(takeJournal(), (Lines{"m:OnDisable", "m:OnDestroy", "e:OnDisable", "e:OnDestroy", "m:Awake", "m:OnEnable"}));
    EXPECT_EQ(openNames(), (Lines{"Main"}));
    EXPECT_EQ(SceneObject::Find("Keeper"), keeper);
    EXPECT_EQ(SceneObject::Find("Keeper/KeptChild"), keptChild);
    tick();
    // Start waits for the first frame, even for Keeper, which woke long before. Each phase runs
    // for all objects before the next begins, with the kept object first.
    EXPECT_EQ(takeJournal(), (Lines{"keep:Start", "m:Start", "keep:Update", "m:Update", "keep:LateUpdate", "m:LateUpdate"}));
}

// The host is kept across scenes, so the routine and the update hook on it live through the loads
// they ask for.
TEST_F(SceneManagerTest, AsyncLoadsCompleteInALaterFrame) {
    SceneObject* host = SceneObject::New("Host");
    Recorder* runner = addRecorder(host, "h");
    SceneManager::KeepAcrossScenes(host);
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync("extra", true);
    runner->StartRoutine(awaitLoad(op));
    EXPECT_FALSE(op->isDone());
    takeJournal();
    tick();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(openNames(), (Lines{"Untitled", "extra"}));
    // The load comes first in the frame and the waiting routine resumes between Update and
    // LateUpdate. The new scene's recorder wakes in this frame but is neither started nor updated
    // in it.
    EXPECT_EQ(takeJournal(), (Lines{"e:Awake", "e:OnEnable", "h:Start", "h:Update", "loaded:extra", "h:LateUpdate"}));

    // Asked for during a frame, the load waits for the next one.
    std::shared_ptr<AsyncOperation> again;
    // The hook runs in every frame; the test for an earlier request keeps it from asking for a
    // second load.
    runner->onUpdate = [&](Recorder&) {
        if (!again) again = SceneManager::LoadSceneAsync("main");
    };
    // This frame makes the request and leaves it pending; the next tick carries it out and, being
    // a single load, closes both Untitled and extra.
    tick();
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->isDone());
    tick();
    EXPECT_TRUE(again->isDone());
    EXPECT_EQ(openNames(), (Lines{"Main"}));
    EXPECT_TRUE(host->activeInHierarchy());
}

TEST_F(SceneManagerTest, BadRequestsFailAndChangeNothing) {
    SceneManager::LoadScene("main");
    takeJournal();
    try {
        SceneManager::LoadScene("missing");
        ADD_FAILURE() << "no error for an unknown scene";
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "LoadScene: no open bundle holds a scene named \"missing\"");
    }
    // An unknown name fails at the call itself, so no operation is handed out that could never
    // finish.
    EXPECT_THROW(SceneManager::LoadSceneAsync("missing"), core::Error);
    try {
        // This one is found but can't be built. Main must still be open afterwards, which requires
        // the new scene to be built before the old ones are closed.
        SceneManager::LoadScene("broken");
        ADD_FAILURE() << "no error for a broken scene";
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "scene \"broken\": object \"X\": component \"Recorder\": field \"tag\": bad value for "
                               "'SceneTest.Recorder.tag' (string expected, got number)");
    }
    EXPECT_EQ(openNames(), (Lines{"Main"}));
    EXPECT_NE(SceneObject::Find("M"), nullptr);
    EXPECT_TRUE(journal().empty());
    // Main is the only open scene, and the last one can't be unloaded; nor can the scene for kept
    // objects be made active.
    EXPECT_THROW(SceneManager::UnloadScene(SceneManager::GetActiveScene()), core::Error);
    EXPECT_THROW(SceneManager::SetActiveScene(SceneManager::keptScene()), core::Error);
}

// Needs no catalog: scenes made by hand start empty, and only the first becomes active by itself.
TEST_F(SceneManagerTest, EmptyScenesCanBeMadeActivatedAndUnloaded) {
    Scene* a = SceneManager::CreateScene("A");
    Scene* b = SceneManager::CreateScene("B");
    EXPECT_EQ(SceneManager::GetActiveScene(), a);
    // Names of open scenes must be unique, as GetSceneByName looks them up by name.
    EXPECT_THROW(SceneManager::CreateScene("A"), core::Error);
    SceneManager::SetActiveScene(b);
    // New objects go into the active scene, so B has to be activated first.
    SceneObject* o = SceneObject::New("InB");
    addRecorder(o, "b");
    EXPECT_EQ(o->scene(), b);
    EXPECT_EQ(b->GetRootObjects(), (std::vector<SceneObject*>{o}));
    auto handle = std::static_pointer_cast<Scene>(b->shared_from_this()); // as a script would hold it
    SceneManager::UnloadScene(b);
    // B was the active scene; unloading it hands that role to the scene still open.
    EXPECT_EQ(SceneManager::GetActiveScene(), a);
    EXPECT_FALSE(handle->isLoaded());
    EXPECT_EQ(handle->rootCount(), 0);
    // No frame ran in between, so the recorder goes from waking to destruction without a Start.
    EXPECT_EQ(takeJournal(), (Lines{"b:Awake", "b:OnEnable", "b:OnDisable", "b:OnDestroy"}));
    EXPECT_EQ(SceneManager::GetSceneByName("B"), nullptr);
    // Only A is left, at index 0, so 1 is already out of range.
    EXPECT_THROW(SceneManager::GetSceneAt(1), core::Error);
}

} // namespace
} // namespace scenetest
