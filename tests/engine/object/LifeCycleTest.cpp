// The life cycle of behaviours within frames: order of the calls, deferred Awake and Start, deferred
// destruction, application events, fixed steps and failures in game code.
#include "../SceneTestSupport.h"

#include <unistd.h>

#include <filesystem>

#include "core/Error.h"
#include "engine/platform/Application.h"
#include "engine/object/LifeCycle.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/RectTransform.h"
#include "engine/platform/Screen.h"
#include "engine/object/MainQueue.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/object/Time.h"

namespace scenetest {
namespace {

using Lines = std::vector<std::string>;

// Runs up to its first co_await as soon as it is started. It then resumes after the FixedUpdate
// calls of a later frame, and once more after that frame's render hooks.
Routine fixedThenEndOfFrame() {
    journal().push_back("co:first");
    co_await fixedStep();
    journal().push_back("co:fixed");
    co_await endOfFrame();
    journal().push_back("co:end");
}

// Resumes after the Update calls of the next frame and before the tween hooks.
Routine nextFrameOnce() {
    co_await nextFrame();
    journal().push_back("co:next");
}

using LifeCycleTest = EngineFixture;

TEST_F(LifeCycleTest, OneFrameRunsEveryStepInOrder) {
    auto& engine = Engine::instance();
    // The hooks are added in another order than they run in, so the journal shows that the phase
    // decides and not the order of adding.
    engine.addHook(Engine::Phase::Render, [] { journal().push_back("hook:render"); });
    engine.addHook(Engine::Phase::PlatformEvents, [] { journal().push_back("hook:platform"); });
    engine.addHook(Engine::Phase::Tweens, [] { journal().push_back("hook:tweens"); });
    engine.addHook(Engine::Phase::TransportPump, [] { journal().push_back("hook:transport"); });

    SceneObject* victim = SceneObject::New("C");
    addRecorder(victim, "C", false); // wakes, but never enabled: it only reports its OnDestroy
    // An ObjectRef does not keep its object alive; it turns false once the object is destroyed.
    core::ObjectRef victimRef(victim->shared_from_this());
    bool victimAliveInLateUpdate = false;

    Recorder* a = addRecorder(SceneObject::New("A"), "A");
    EXPECT_EQ(takeJournal(), (Lines{"C:Awake", "A:Awake", "A:OnEnable"}));

    a->onUpdate = [&](Recorder& self) {
        if (Time::frameCount == 1) {
            // The queue has already been worked off when Update runs, so this waits for frame 2,
            // where it comes before the fixed steps.
            MainQueue::post([] { journal().push_back("queue"); });
            self.StartRoutine(fixedThenEndOfFrame());
            // B wakes at once, but this frame's start step is over. It gets neither Start nor
            // LateUpdate until frame 2.
            addRecorder(SceneObject::New("B"), "B");
        } else if (Time::frameCount == 2) {
            LifeCycle::Destroy(victim);
        }
    };
    a->onLateUpdate = [&](Recorder& self) {
        // Started after this frame's Updates, so it resumes behind those of frame 2.
        if (Time::frameCount == 1) self.StartRoutine(nextFrameOnce());
        if (Time::frameCount == 2) victimAliveInLateUpdate = static_cast<bool>(victimRef);
    };

    tick(0.02); // one fixed step per frame; A has not started yet at the first one
    EXPECT_EQ(takeJournal(), (Lines{"hook:platform", "hook:transport", "A:Start", "A:Update", "co:first", "B:Awake",
                                    "B:OnEnable", "hook:tweens", "A:LateUpdate", "hook:render"}));
    tick(0.02);
    // Frame 2 shows the full order. Work posted in frame 1 comes first, then the fixed step with
    // its routine, then Start for B before any Update. The end-of-frame routine follows the render
    // hook, and the destruction of C comes last of all.
    EXPECT_EQ(takeJournal(),
              (Lines{"hook:platform", "hook:transport", "queue", "A:FixedUpdate", "co:fixed", "B:Start", "A:Update",
                     "B:Update", "co:next", "hook:tweens", "A:LateUpdate", "B:LateUpdate", "hook:render", "co:end",
                     "C:OnDestroy"}));
    // C was destroyed during Update but was still whole in LateUpdate of the same frame.
    EXPECT_TRUE(victimAliveInLateUpdate);
    EXPECT_FALSE(victimRef);
    EXPECT_TRUE(errors.empty());
}

TEST_F(LifeCycleTest, AwakeWaitsUntilTheObjectFirstBecomesActive) {
    SceneObject* parent = SceneObject::New("P");
    parent->SetActive(false);
    SceneObject* child = SceneObject::New("K");
    child->transform()->SetParent(parent->transform());
    Recorder* on = addRecorder(child, "on");
    Recorder* off = addRecorder(child, "off", false);
    // The child is active itself, but its parent is not, and that alone holds back every call.
    EXPECT_TRUE(journal().empty());
    EXPECT_FALSE(on->awoken());
    EXPECT_FALSE(child->activeInHierarchy());

    parent->SetActive(true);
    // Awake depends on the object being active and not on the component being enabled, so "off"
    // wakes too but gets no OnEnable. Each component finishes its own calls before the next one
    // begins.
    EXPECT_EQ(takeJournal(), (Lines{"on:Awake", "on:OnEnable", "off:Awake"}));
    child->SetActive(false);
    EXPECT_EQ(takeJournal(), (Lines{"on:OnDisable"}));
    child->SetActive(true);
    off->setEnabled(true);
    // Awake happens once in a lifetime; coming back gives only OnEnable.
    EXPECT_EQ(takeJournal(), (Lines{"on:OnEnable", "off:OnEnable"}));
    tick();
    // Each step runs for all behaviours before the next step begins, so both have started before
    // either one updates.
    EXPECT_EQ(takeJournal(), (Lines{"on:Start", "off:Start", "on:Update", "off:Update", "on:LateUpdate", "off:LateUpdate"}));
}

TEST_F(LifeCycleTest, ADisabledBehaviourStartsOnlyOnceEnabled) {
    Recorder* r = addRecorder(SceneObject::New("O"), "R", false);
    tick();
    // A whole frame passes with no Start, because the behaviour is disabled.
    EXPECT_EQ(takeJournal(), (Lines{"R:Awake"}));
    r->setEnabled(true);
    tick();
    // Switching off and on again is reported at once, but it does not bring a second Start.
    r->setEnabled(false);
    r->setEnabled(true);
    tick();
    // FixedUpdate is missing from the first frame because the fixed step comes before the start
    // step; it appears in the second.
    EXPECT_EQ(takeJournal(), (Lines{"R:OnEnable", "R:Start", "R:Update", "R:LateUpdate", "R:OnDisable", "R:OnEnable",
                                    "R:FixedUpdate", "R:Update", "R:LateUpdate"}));
}

TEST_F(LifeCycleTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildren) {
    SceneObject* parent = SceneObject::New("P");
    SceneObject* child = SceneObject::New("K");
    child->transform()->SetParent(parent->transform());
    Recorder* p = addRecorder(parent, "P");
    addRecorder(child, "K");
    core::ObjectRef parentRef(parent->shared_from_this()), childRef(child->shared_from_this());
    tick();
    takeJournal();

    bool foundDuringFrame = false;
    p->onUpdate = [&](Recorder&) {
        LifeCycle::Destroy(parent);
        LifeCycle::Destroy(parent); // a second request changes nothing
    };
    // The object can still be found by its path here, although it was marked for destruction
    // earlier in the frame.
    p->onLateUpdate = [&](Recorder&) { foundDuringFrame = SceneObject::Find("P/K") == child && childRef; };
    tick();
    EXPECT_TRUE(foundDuringFrame);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(SceneObject::Find("P"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), 0);
    // Both objects live through the rest of the frame. At its end the whole tree is disabled first
    // and only then destroyed, with the parent ahead of the child in each round.
    EXPECT_EQ(takeJournal(), (Lines{"P:FixedUpdate", "K:FixedUpdate", "P:Update", "K:Update", "P:LateUpdate",
                                    "K:LateUpdate", "P:OnDisable", "K:OnDisable", "P:OnDestroy", "K:OnDestroy"}));
    tick();
    EXPECT_TRUE(journal().empty());
    // Nothing may stay behind in the engine's own lists, or the next frame would call a destroyed
    // behaviour.
    EXPECT_EQ(LifeCycle::activeBehaviourCount(), 0u);
}

TEST_F(LifeCycleTest, DestroyingNowDuringAPassSkipsTheVictimsAndGoesOn) {
    Recorder* a = addRecorder(SceneObject::New("A"), "A");
    SceneObject* b = SceneObject::New("B");
    addRecorder(b, "B");
    Recorder* c = addRecorder(SceneObject::New("C"), "C");
    tick();
    takeJournal();
    a->onUpdate = [&](Recorder& self) {
        LifeCycle::DestroyImmediate(b);
        LifeCycle::DestroyImmediate(&self.sceneObject()); // its own object: the call still returns safely
    };
    tick();
    // B had its fixed step before it was destroyed but gets no Update. A vanishes in the middle of
    // its own call, and the pass still goes on to C.
    EXPECT_EQ(takeJournal(), (Lines{"A:FixedUpdate", "B:FixedUpdate", "C:FixedUpdate", "A:Update", "B:OnDisable",
                                    "B:OnDestroy", "A:OnDisable", "A:OnDestroy", "C:Update", "C:LateUpdate"}));
    EXPECT_EQ(SceneManager::GetActiveScene()->GetRootObjects(), (std::vector<SceneObject*>{&c->sceneObject()}));
    EXPECT_EQ(LifeCycle::activeBehaviourCount(), 1u);
}

TEST_F(LifeCycleTest, MovingUnderAnInactiveParentDisablesAndBackEnables) {
    SceneObject* hidden = SceneObject::New("Hidden");
    hidden->SetActive(false);
    SceneObject* o = SceneObject::New("O");
    addRecorder(o, "O");
    o->transform()->SetParent(hidden->transform());
    EXPECT_FALSE(o->activeInHierarchy());
    // The object's own flag does not change when a parent hides it, which is why it comes back by
    // itself after the move.
    EXPECT_TRUE(o->activeSelf());
    o->transform()->SetParent(nullptr);
    // The moves take effect at once and without a frame: one OnDisable on the way in and one
    // OnEnable on the way out.
    EXPECT_EQ(takeJournal(), (Lines{"O:Awake", "O:OnEnable", "O:OnDisable", "O:OnEnable"}));
    EXPECT_EQ(hidden->GetComponentInChildren<Recorder>(), nullptr);
    o->transform()->SetParent(hidden->transform());
    // O is below the hidden object again, but the search passes over inactive objects unless asked
    // to include them.
    EXPECT_EQ(hidden->GetComponentInChildren("Recorder"), nullptr);
    EXPECT_NE(hidden->GetComponentInChildren("Recorder", true), nullptr);
}

TEST_F(LifeCycleTest, AFailingPieceOfMainThreadWorkDoesNotDropTheRest) {
    MainQueue::post([] { throw std::runtime_error("lost connection"); });
    MainQueue::post([] { journal().push_back("second"); });
    tick();
    EXPECT_EQ(takeJournal(), (Lines{"second"}));
    // The failure is logged once, and the piece queued behind it still runs in the same frame.
    EXPECT_EQ(errors, (Lines{"main-thread work failed: lost connection"}));
}

TEST_F(LifeCycleTest, DestroyingAComponentRemovesOnlyIt) {
    SceneObject* o = SceneObject::New("O");
    Recorder* r = addRecorder(o, "R");
    core::ObjectRef ref(r->shared_from_this());
    LifeCycle::Destroy(r);
    // An object cannot be without its transform, so destroying that alone is refused. The earlier
    // request for the recorder is not affected.
    EXPECT_THROW(LifeCycle::Destroy(o->transform()), core::Error);
    tick();
    EXPECT_FALSE(ref);
    EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);
    // What remains is the transform.
    EXPECT_EQ(o->components().size(), 1u);
    EXPECT_TRUE(o->activeInHierarchy());
    // The request came before the first frame, yet the component still starts and updates in it,
    // because destruction waits for the frame's end.
    EXPECT_EQ(takeJournal(), (Lines{"R:Awake", "R:OnEnable", "R:Start", "R:Update", "R:LateUpdate", "R:OnDisable",
                                    "R:OnDestroy"}));
}

TEST_F(LifeCycleTest, DelayedDestroyWaitsForScaledTime) {
    SceneObject* o = SceneObject::New("O");
    core::ObjectRef ref(o->shared_from_this());
    Time::timeScale = 0.5;
    LifeCycle::Destroy(o, 0.1); // ten frames of 0.01 scaled seconds
    // Nine frames make 0.09 scaled seconds but 0.18 real ones. The object would be gone by now if
    // the delay were counted in real time.
    for (int i = 0; i < 9; ++i) tick(0.01 * 2);
    EXPECT_TRUE(ref);
    tick(0.02);
    EXPECT_FALSE(ref);
}

TEST_F(LifeCycleTest, AnExceptionInUpdateIsLoggedAndTheNextFrameRunsNormally) {
    Recorder* a = addRecorder(SceneObject::New("A"), "A");
    addRecorder(SceneObject::New("B"), "B");
    a->onUpdate = [](Recorder&) {
        if (Time::frameCount == 1) throw std::runtime_error("boom");
    };
    tick();
    ASSERT_EQ(errors.size(), 1u);
    // The message names the call, the object and the component's class, followed by the text of
    // the exception.
    EXPECT_EQ(errors[0], "Update of \"A\" (Recorder) failed: boom");
    takeJournal();
    tick();
    // A failure does not switch the behaviour off: A is called again in the next frame like B.
    EXPECT_EQ(takeJournal(), (Lines{"A:FixedUpdate", "B:FixedUpdate", "A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate"}));
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(LifeCycleTest, AFailingAwakeOrHookIsLoggedWithoutStoppingTheRest) {
    Engine::instance().addHook(Engine::Phase::Tweens, [] { throw std::runtime_error("tween broke"); });
    Engine::instance().addHook(Engine::Phase::Tweens, [] { journal().push_back("hook:second"); });
    // Built by hand, because Awake runs inside addComponent and the throwing callback has to be in
    // place before that.
    auto r = std::make_shared<Recorder>();
    r->tag = "W";
    r->onAwake = [](Recorder&) { throw std::runtime_error("no luck"); };
    SceneObject::New("W")->addComponent(r);
    tick();
    EXPECT_EQ(errors, (Lines{"Awake of \"W\" (Recorder) failed: no luck", "engine hook (tweens) failed: tween broke"}));
    // After the failed Awake the component is still enabled, started and updated, and the second
    // tween hook runs although the first one threw.
    EXPECT_EQ(takeJournal(), (Lines{"W:Awake", "W:OnEnable", "W:Start", "W:Update", "hook:second", "W:LateUpdate"}));
}

TEST_F(LifeCycleTest, ApplicationEventsReachEveryActiveBehaviour) {
    addRecorder(SceneObject::New("A"), "A");
    addRecorder(SceneObject::New("Off"), "Off", false);
    SceneObject* hidden = SceneObject::New("H");
    hidden->SetActive(false);
    addRecorder(hidden, "H");
    // Only what the application events bring is compared below, so the lines from waking up are
    // dropped.
    takeJournal();
    Engine::instance().pause(true);
    Engine::instance().pause(false);
    Engine::instance().focus(false);
    Engine::instance().focus(true);
    // The disabled behaviour and the one on the inactive object hear nothing.
    EXPECT_EQ(takeJournal(), (Lines{"A:Pause", "A:Resume", "A:Unfocus", "A:Focus"}));
    EXPECT_FALSE(Engine::instance().paused());
    EXPECT_TRUE(Engine::instance().focused());
}

TEST_F(LifeCycleTest, TimeAdvancesAndFixedStepsComeFromScaledTimeWithACap) {
    addRecorder(SceneObject::New("A"), "A");
    // Uses up exactly one fixed step at full speed, so the cases below begin with no time left
    // over.
    tick(0.02);
    Time::timeScale = 0.5;
    // Emptying the journal with each call makes every count cover only the time since the one
    // before.
    const auto fixedCalls = [] {
        int n = 0;
        for (const auto& line : takeJournal()) n += line == "A:FixedUpdate";
        return n;
    };
    fixedCalls();
    struct Case {
        double dt;
        int steps;
    };
    // 0.01 scaled per frame: a step every second frame; 0.05 scaled: two steps and a half; a long frame is capped.
    for (const Case& c : {Case{0.02, 0}, Case{0.02, 1}, Case{0.1, 2}, Case{0.1, 3}, Case{100, Engine::kMaxFixedStepsPerFrame}}) {
        // Scaled time adds up as 0.01, then 0.02 for one step. Next comes 0.05 for two steps with
        // 0.01 left, and another 0.05 makes 0.06 for three. The last frame brings 50 seconds, far
        // more steps than the cap allows.
        tick(c.dt);
        EXPECT_EQ(fixedCalls(), c.steps) << "dt " << c.dt;
    }
    EXPECT_EQ(Time::frameCount, 6);
    EXPECT_DOUBLE_EQ(Time::unscaledDeltaTime, 100);
    // The cap limits the number of fixed steps and not the time itself: the long frame still
    // counts its full 50 scaled seconds.
    EXPECT_DOUBLE_EQ(Time::deltaTime, 50);
    EXPECT_NEAR(Time::unscaledTime, 0.02 + 0.02 + 0.02 + 0.1 + 0.1 + 100, 1e-9);
    // The first frame ran before the scale was halved, so it counts in full.
    EXPECT_NEAR(Time::time, 0.02 + 0.5 * (0.02 + 0.02 + 0.1 + 0.1 + 100), 1e-9);
    EXPECT_NEAR(Time::realtimeSinceStartup, Time::unscaledTime, 1e-12);
    // Time cannot run backwards, so a negative frame length is refused.
    EXPECT_THROW(tick(-1), core::Error);
}

TEST_F(LifeCycleTest, HooksRunInTheOrderAddedAndCanBeRemoved) {
    auto& engine = Engine::instance();
    // Declared ahead of the hook that captures it by reference; the id is filled in once addHook
    // returns, well before the first frame runs the hook.
    int second = 0;
    engine.addHook(Engine::Phase::Render, [] { journal().push_back("1"); });
    second = engine.addHook(Engine::Phase::Render, [&] {
        journal().push_back("2");
        engine.removeHook(second); // a hook may remove itself while it runs
    });
    engine.addHook(Engine::Phase::Render, [] { journal().push_back("3"); });
    tick();
    tick();
    // The removal takes effect from the second frame on and does not make the first one skip the
    // hook that follows.
    EXPECT_EQ(takeJournal(), (Lines{"1", "2", "3", "1", "3"}));
}

TEST_F(LifeCycleTest, QuitRequestKeepsTheFirstCode) {
    auto& engine = Engine::instance();
    EXPECT_FALSE(engine.quitRequested());
    engine.requestQuit(3);
    // A later request, even one for success, does not replace the code that is already set.
    engine.requestQuit(0);
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_EQ(engine.exitCode(), 3);
}

TEST_F(LifeCycleTest, ResetPutsBackWhatTheAppSetsAtStart) {
    // The process id keeps test runs that happen at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("hearth-reset-" + std::to_string(::getpid()));
    Application::setPackagePath("/games/demo.hpk");
    Application::setTargetFrameRate(30);
    std::vector<int> heard;
    Application::setQuitHandler([&heard](int code) { heard.push_back(code); });
    Screen::setSize(640, 480);
    RectTransform::setScreenSize({640, 480});
    // If this survived the reset, the rectangle at the end would be 10 wide.
    RectTransform::setRootArea([](const RectTransform&) { return core::Rect{0, 0, 10, 10}; });
    Preferences::open(dir.string());
    Engine::instance().reset();
    EXPECT_EQ(Application::packagePath(), "");
    EXPECT_EQ(Application::targetFrameRate(), -1);
    // Quitting after the reset must not call the old handler, which holds a reference to this
    // test's own vector.
    Application::Quit(4);
    EXPECT_TRUE(heard.empty()); // the handler was let go
    EXPECT_EQ(Screen::width(), Screen::kDefaultWidth);
    EXPECT_EQ(Screen::height(), Screen::kDefaultHeight);
    auto* rt = SceneObject::New("Root")->AddComponent<RectTransform>();
    // Anchors at opposite corners with no extra size make the rectangle fill the root area, so its
    // width reveals which screen size is in force.
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({1, 1});
    rt->setSizeDelta({0, 0});
    EXPECT_EQ(rt->rect().width, static_cast<float>(Screen::kDefaultWidth));
    EXPECT_FALSE(Preferences::isOpen());
    std::filesystem::remove_all(dir);
}


// Frame callbacks reach the classes that override them, through any depth of derivation and with the behaviour
// as a second base; a class that overrides none of them still hears application events.
struct Counts {
    int update = 0, late = 0, fixed = 0, pause = 0;
};
// Overrides LateUpdate but neither Update nor FixedUpdate, so its callbacks must be found one by
// one.
class OnlyLate : public Behaviour {
public:
    Counts* counts = nullptr;

protected:
    void LateUpdate() override { ++counts->late; }
    void OnApplicationPause(bool) override { ++counts->pause; }
};
// Overrides nothing itself; the engine has to notice the LateUpdate it inherits.
class FromOnlyLate : public OnlyLate {};
// Placed first among the bases of SecondBase and given data of its own, so that the Behaviour part
// does not begin where the whole object begins.
struct Mixin {
    virtual ~Mixin() = default;
    int padding = 7;
};
class SecondBase : public Mixin, public Behaviour {
public:
    Counts* counts = nullptr;

protected:
    void Update() override { ++counts->update; }
    void FixedUpdate() override { ++counts->fixed; }
};

TEST_F(LifeCycleTest, FrameCallbacksReachEveryClassThatOverridesThem) {
    Counts late, derived, second;
    SceneObject* o = SceneObject::New("O");
    o->AddComponent<OnlyLate>()->counts = &late;
    o->AddComponent<FromOnlyLate>()->counts = &derived;
    o->AddComponent<SecondBase>()->counts = &second;
    auto& engine = Engine::instance();
    // A frame as long as one fixed step gives one FixedUpdate per frame once the behaviour has
    // started.
    for (int i = 0; i < 3; ++i) engine.tick(Time::fixedDeltaTime);
    engine.pause(true);
    // Start runs in the first frame's start step, after its fixed step: Update and LateUpdate ran in all three
    // frames, FixedUpdate in the last two.
    EXPECT_EQ(late.late, 3);
    EXPECT_EQ(derived.late, 3);
    EXPECT_EQ(late.pause, 1);
    // The pause event reaches the derived class as well, through the handler it inherits.
    EXPECT_EQ(derived.pause, 1);
    EXPECT_EQ(second.update, 3);
    EXPECT_EQ(second.fixed, 2);
}

// Unloading a scene: every OnDestroy sees the roots that are not destroyed yet, as root count, root list and
// sibling index.
class RootWatcher : public Behaviour {
public:
    // Must still be valid during OnDestroy, so the scene has to outlive the behaviours of its
    // roots.
    Scene* scene = nullptr;
    // The root created last. Its sibling index tells how many roots are still listed in front of
    // it.
    SceneObject* last = nullptr;
    Lines* seen = nullptr;

protected:
    void OnDestroy() override {
        seen->push_back(name() + ":" + std::to_string(scene->rootCount()) + "," +
                        std::to_string(scene->GetRootObjects().size()) + "," +
                        std::to_string(last->transform()->GetSiblingIndex()));
    }
};

TEST_F(LifeCycleTest, UnloadingASceneShowsEachOnDestroyTheRootsStillThere) {
    // Leaves another scene in place once the one under test is unloaded.
    SceneManager::CreateScene("stays");
    Scene* scene = SceneManager::CreateScene("goes");
    // New objects go into the active scene, so this must come before the roots are made.
    SceneManager::SetActiveScene(scene);
    Lines seen;
    std::vector<SceneObject*> roots;
    for (const char* n : {"A", "B", "C"}) roots.push_back(SceneObject::New(n));
    for (SceneObject* r : roots) {
        auto* w = r->AddComponent<RootWatcher>();
        w->scene = scene;
        w->last = roots.back();
        w->seen = &seen;
    }
    SceneManager::UnloadScene(scene); // the scene itself is gone afterwards
    // A root is still counted during its own OnDestroy and is taken out before the next one is
    // told. The count thus falls from 3 to 2 to 1, while the index of C moves from 2 to 1 to 0.
    EXPECT_EQ(seen, (Lines{"A:3,3,2", "B:2,2,1", "C:1,1,0"}));
}

} // namespace
} // namespace scenetest
