// Routines: when each wait resumes (scaled and unscaled time, frames, fixed steps, async operations), nested
// routines, stopping (by handle, by destroying or deactivating the owner) and failures inside a step.
#include "../SceneTestSupport.h"

#include "core/Error.h"
#include "engine/object/LifeCycle.h"
#include "engine/object/MainQueue.h"
#include "engine/object/RoutineScheduler.h"
#include "engine/object/Time.h"

namespace scenetest {
namespace {

using Lines = std::vector<std::string>;

// Sets a flag when the routine's frame is destroyed, so a test can see that the frame went cleanly.
struct FrameGuard {
    bool* destroyed;
    ~FrameGuard() { *destroyed = true; }
};

// Parameters are taken by value because the coroutine frame outlives the call. resumedAt must stay
// valid until the routine ends, and it keeps its old value if the wait never resumes.
Routine waitOnce(Wait w, long* resumedAt) {
    co_await w;
    *resumedAt = Time::frameCount;
}

// The loop never ends by itself, so frameGone is set only when the frame is destroyed from
// outside. The name is journalled before the wait, so the first entry appears in the first step.
Routine everyFrame(std::string name, bool* frameGone) {
    FrameGuard guard{frameGone};
    for (;;) {
        journal().push_back(name);
        co_await nextFrame();
    }
}

Routine inner(std::string name, int frames) {
    journal().push_back(name + ":begin");
    // With frames at 0 this never suspends, and begin and end land in the same step.
    for (int i = 0; i < frames; ++i) co_await nextFrame();
    journal().push_back(name + ":end");
}

Routine outer() {
    journal().push_back("outer:begin");
    co_await inner("inner", 1);
    journal().push_back("outer:after-inner");
    co_await inner("quick", 0); // ends within its first step: no frame is lost
    journal().push_back("outer:end");
}

Routine nestedForever(bool* gone) { co_await everyFrame("nested", gone); }

Routine failing(int afterFrames) {
    // With afterFrames at 1 the throw comes at the first resume, in a later frame, and not inside
    // StartRoutine.
    for (int i = 0; i < afterFrames; ++i) co_await nextFrame();
    throw std::runtime_error("bad step");
}

// The child's failure does not come back out of co_await: it is logged, the child ends and the
// parent resumes as after a normal end.
Routine parentOfFailing() {
    co_await failing(1);
    journal().push_back("parent:goes-on");
}

// The shared pointer is copied into the coroutine frame, so the operation stays alive for as long
// as the routine waits on it.
Routine awaitShared(std::shared_ptr<AsyncOperation> op) {
    co_await op;
    journal().push_back("op:done");
}

// Only a raw pointer is held here, so the caller must keep the operation alive until the routine
// has finished.
Routine awaitPlain(AsyncOperation* op) {
    co_await *op;
    journal().push_back("plain:done");
}

class RoutineTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        host = SceneObject::New("Host");
        runner = addRecorder(host, "H");
        // Drops what adding the recorder has journalled, so expected lists begin with the test's
        // own actions. H:Start is still to come: it appears in the first tick.
        takeJournal();
    }
    SceneObject* host = nullptr;
    Recorder* runner = nullptr;
    // Routines still running when a test ends are destroyed by the fixture's teardown: their flags live here.
    bool gone = false, aGone = false, bGone = false, nestedGone = false, ownGone = false;
};

TEST_F(RoutineTest, WaitsResumeInScaledTimeUnscaledTimeFramesAndFixedSteps) {
    Time::timeScale = 0.5;
    struct Case {
        const char* name;
        Wait wait;
        long frame; // dt 0.1 unscaled = 0.05 scaled per frame, two fixed steps of 0.02 in most frames
    };
    // A frame adds 0.1 unscaled and 0.05 scaled seconds, so seconds(1) needs 1 / 0.05 = 20 frames,
    // realSeconds(1) 10 and seconds(0.25) 5. Waits of zero or of less than a frame still take one
    // frame.
    const Case cases[] = {
        {"seconds(1)", seconds(1.0), 20},         {"realSeconds(1)", realSeconds(1.0), 10},
        {"seconds(0)", seconds(0), 1},            {"nextFrame", nextFrame(), 1},
        {"fixedStep", fixedStep(), 1},            {"endOfFrame", endOfFrame(), 1},
        {"seconds(0.25)", seconds(0.25), 5},      {"realSeconds(0.05)", realSeconds(0.05), 1},
    };
    // -1 marks a wait that never resumed. The vector gets its full size here because the routines
    // keep pointers to its elements, which growing it would break.
    std::vector<long> resumed(std::size(cases), -1);
    for (std::size_t i = 0; i < std::size(cases); ++i) runner->StartRoutine(waitOnce(cases[i].wait, &resumed[i]));
    // 25 frames leave room beyond the longest wait of 20, so no routine may be left at the end.
    for (int f = 0; f < 25; ++f) tick(0.1);
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(resumed[i], cases[i].frame) << cases[i].name;
    EXPECT_EQ(RoutineScheduler::instance().count(), 0u);
}

TEST_F(RoutineTest, AWaitStartedDuringAFrameResumesInALaterOne) {
    long fromUpdate = -1, endFromUpdate = -1;
    runner->onUpdate = [&](Recorder& self) {
        // Routines step after Update, yet a nextFrame wait begun in the Update of frame 2 must not
        // resume in that same frame's step. An endOfFrame wait begun there still catches the end
        // of frame 2.
        if (Time::frameCount != 2) return;
        self.StartRoutine(waitOnce(nextFrame(), &fromUpdate));
        self.StartRoutine(waitOnce(endOfFrame(), &endFromUpdate));
    };
    for (int f = 0; f < 4; ++f) tick();
    EXPECT_EQ(fromUpdate, 3);
    EXPECT_EQ(endFromUpdate, 2);
}

TEST_F(RoutineTest, TheFirstStepRunsInsideStartRoutine) {
    const RoutineHandle h = runner->StartRoutine(everyFrame("tick", &gone));
    EXPECT_EQ(takeJournal(), (Lines{"tick"}));
    EXPECT_TRUE(RoutineScheduler::instance().isRunning(h));
    tick();
    tick();
    // Shows where routines step: after Update and before LateUpdate. The first "tick" was already
    // taken from the journal above, so the two here come from the two frames.
    EXPECT_EQ(takeJournal(), (Lines{"H:Start", "H:Update", "tick", "H:LateUpdate", "H:FixedUpdate", "H:Update", "tick",
                                    "H:LateUpdate"}));
    EXPECT_FALSE(gone);
}

TEST_F(RoutineTest, NestedRoutinesResumeTheirCallerWhenTheyEnd) {
    runner->StartRoutine(outer());
    EXPECT_EQ(takeJournal(), (Lines{"outer:begin", "inner:begin"}));
    tick();
    // One frame carries the whole chain: inner ends, outer goes on at once, and quick begins and
    // ends without giving up the step.
    EXPECT_EQ(takeJournal(), (Lines{"H:Start", "H:Update", "inner:end", "outer:after-inner", "quick:begin", "quick:end",
                                    "outer:end", "H:LateUpdate"}));
    EXPECT_EQ(RoutineScheduler::instance().count(), 0u);
}

TEST_F(RoutineTest, AsyncOperationsResumeTheRoutineStepAfterTheyComplete) {
    auto op = std::make_shared<AsyncOperation>();
    AsyncOperation plain;
    runner->StartRoutine(awaitShared(op));
    runner->StartRoutine(awaitPlain(&plain));
    runner->onUpdate = nullptr;
    tick();
    takeJournal();
    MainQueue::post([op] { op->complete(); }); // completes early in the next frame
    tick();
    EXPECT_EQ(takeJournal(), (Lines{"H:FixedUpdate", "H:Update", "op:done", "H:LateUpdate"}));
    // Completing the operation outside a frame does not resume the routine on the spot:
    // "plain:done" comes after H:Update of the next tick, not before it.
    plain.complete();
    tick();
    EXPECT_EQ(takeJournal(), (Lines{"H:FixedUpdate", "H:Update", "plain:done", "H:LateUpdate"}));
    // Waiting for an operation that is already done goes straight on.
    runner->StartRoutine(awaitShared(op));
    EXPECT_EQ(takeJournal(), (Lines{"op:done"}));
}

TEST_F(RoutineTest, StoppingByHandleEndsTheRoutineForGood) {
    const RoutineHandle a = runner->StartRoutine(everyFrame("a", &aGone));
    runner->StartRoutine(everyFrame("b", &bGone));
    runner->StopRoutine(a);
    runner->StopRoutine(a); // a stale handle is ignored
    // The frame is destroyed inside StopRoutine, before any tick. The only "a" in the journal
    // below is from its first step.
    EXPECT_TRUE(aGone);
    EXPECT_FALSE(RoutineScheduler::instance().isRunning(a));
    tick();
    EXPECT_EQ(takeJournal(), (Lines{"a", "b", "H:Start", "H:Update", "b", "H:LateUpdate"}));
    EXPECT_FALSE(bGone);
    runner->StopAllRoutines();
    EXPECT_TRUE(bGone);
    EXPECT_EQ(RoutineScheduler::instance().count(), 0u);
}

TEST_F(RoutineTest, DestroyingOrDeactivatingTheOwnerStopsItsRoutines) {
    Recorder* other = addRecorder(SceneObject::New("Other"), "O");
    // The guard sits in the inner routine's frame, so the flag shows that stopping the outer
    // routine also destroys the one it waits for.
    other->StartRoutine(nestedForever(&nestedGone));
    runner->StartRoutine(everyFrame("own", &ownGone));
    tick();
    LifeCycle::Destroy(&other->sceneObject());
    host->SetActive(false); // an inactive object runs no routines
    // Deactivating destroys the frame at once, so this holds before the tick. The effect of
    // Destroy is checked only after it.
    EXPECT_TRUE(ownGone);
    tick();
    EXPECT_TRUE(nestedGone);
    // Activating the object again must not bring its routines back, which the two ticks below
    // would show.
    host->SetActive(true);
    takeJournal();
    tick();
    tick();
    for (const auto& line : takeJournal()) EXPECT_TRUE(line != "own" && line != "nested") << line;
    EXPECT_EQ(RoutineScheduler::instance().count(), 0u);
}

TEST_F(RoutineTest, ARoutineOnAnInactiveObjectCannotStart) {
    host->SetActive(false);
    takeJournal();
    EXPECT_THROW(runner->StartRoutine(inner("never", 0)), core::Error);
    EXPECT_TRUE(journal().empty());
    // Creating a routine runs none of its body, so this works while the host is inactive.
    // "once:begin" is journalled only by StartRoutine, after H:OnEnable.
    Routine r = inner("once", 0);
    host->SetActive(true);
    runner->StartRoutine(std::move(r));
    EXPECT_THROW(runner->StartRoutine(std::move(r)), core::Error); // already started
    EXPECT_EQ(takeJournal(), (Lines{"H:OnEnable", "once:begin", "once:end"}));
}

TEST_F(RoutineTest, AFailingStepIsLoggedAndEndsOnlyThatRoutine) {
    runner->StartRoutine(failing(1));
    runner->StartRoutine(parentOfFailing());
    runner->StartRoutine(everyFrame("steady", &gone));
    tick();
    tick();
    // One line is from the routine started directly, the other from the child of parentOfFailing,
    // which is reported under the same owner. The second tick adds no more.
    EXPECT_EQ(errors, (Lines{"routine on \"Host\" (Recorder) failed: bad step",
                             "routine on \"Host\" (Recorder) failed: bad step"}));
    int steady = 0, parent = 0;
    for (const auto& line : takeJournal()) {
        steady += line == "steady";
        parent += line == "parent:goes-on";
    }
    // One entry from StartRoutine and one from each of the two ticks: the failures beside it cost
    // this routine no step.
    EXPECT_EQ(steady, 3);
    EXPECT_EQ(parent, 1);
    EXPECT_EQ(RoutineScheduler::instance().count(), 1u);
}

} // namespace
} // namespace scenetest
