// Single tweens in simulated time: loops of every kind, delays and the order of callbacks, control calls,
// kill by target before a delayed start, blendable moves, and tweens whose target is destroyed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "engine/object/LifeCycle.h"
#include "engine/object/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"

using namespace scenetest;

namespace {

// Steps single tweens by fixed ticks and compares the values they write and the callbacks they
// make with results worked out by hand. Most tests share the field value, which the tween reads
// and writes through closures, and the list calls, which record fills with one entry per callback.
// The settings and record come before the ticks they are to affect, and calls is cleared where
// just the next step matters. Further tests use real scene objects to check what happens to a
// tween when its target changes or goes away.
class TweenTest : public EngineFixture {
protected:
    float value = 0;
    std::vector<std::string> calls;

    // The linear ease makes expected values plain fractions of the way. Without a target the tween
    // cannot be found by Tweens::kill or isTweening.
    std::shared_ptr<ValueTween<float>> tweenValue(float end, float duration, core::Object* target = nullptr) {
        auto t = Tweens::to<float>(target, [this] { return value; }, [this](const float& v) { value = v; }, end, duration);
        t->setEase(Ease::Linear);
        return t;
    }
    // An update entry holds the value after the write, in hundredths: 0.5 gives "update 50".
    // Rounding rather than cutting keeps a value just below 0.5 from giving 49.
    void record(Tween& t) {
        t.onStart([this] { calls.push_back("start"); })
            .onUpdate([this] { calls.push_back("update " + std::to_string(static_cast<int>(std::lround(value * 100)))); })
            .onStepComplete([this] { calls.push_back("step"); })
            .onComplete([this] { calls.push_back("complete"); })
            .onKill([this] { calls.push_back("kill"); })
            .onPause([this] { calls.push_back("pause"); })
            .onPlay([this] { calls.push_back("play"); })
            .onRewind([this] { calls.push_back("rewind"); });
    }
    // Samples are taken after each tick, so the first one belongs to time dt and not to 0.
    std::vector<float> run(int frames, double dt) {
        std::vector<float> seen;
        for (int i = 0; i < frames; ++i) {
            tick(dt);
            seen.push_back(value);
        }
        return seen;
    }
};

void expectValues(const std::vector<float>& got, const std::vector<float>& want) {
    // A failed ASSERT returns from this helper, so the loop never reads past the end of the
    // shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << "frame " << i + 1;
}

TEST_F(TweenTest, LoopKindsRestartRunBackAndForthOrContinue) {
    struct Case {
        LoopType type;
        int loops;
        std::vector<float> values;
    };
    // The last run ends on its own end value: the restart case shows 0 at frame 4 but 10 at frame
    // 8. Frame 9 is either at rest, after two loops, or a quarter into the third run: 2.5 for
    // yoyo, 20 + 2.5 for incremental.
    const Case cases[] = {
        // 0 -> 10 over 1 s in frames of 0.25 s; a restart loop at its boundary already shows the new run.
        {LoopType::Restart, 2, {2.5f, 5, 7.5f, 0, 2.5f, 5, 7.5f, 10, 10}},
        {LoopType::Yoyo, 2, {2.5f, 5, 7.5f, 10, 7.5f, 5, 2.5f, 0, 0}},
        {LoopType::Yoyo, 3, {2.5f, 5, 7.5f, 10, 7.5f, 5, 2.5f, 0, 2.5f}},
        {LoopType::Incremental, 3, {2.5f, 5, 7.5f, 10, 12.5f, 15, 17.5f, 20, 22.5f}},
    };
    for (const Case& c : cases) {
        // The tween starts from the present value, so what the last case left behind would shift
        // all the numbers.
        value = 0;
        auto t = tweenValue(10, 1);
        t->setLoops(c.loops, c.type);
        int steps = 0, completes = 0;
        t->onStepComplete([&] { ++steps; }).onComplete([&] { ++completes; });
        SCOPED_TRACE(static_cast<int>(c.type));
        expectValues(run(9, 0.25), c.values);
        EXPECT_EQ(steps, 2); // two runs ended within the nine frames (2.25 s)
        EXPECT_EQ(completes, c.loops == 2 ? 1 : 0);
        EXPECT_EQ(t->isActive(), c.loops != 2) << "auto-kill after the last run";
        // The cases with three loops are still running here. Left alive, they would go on writing
        // value during the next case and call back into counters that no longer exist.
        Tweens::killAll();
    }
}

TEST_F(TweenTest, AnEndlessIncrementalLoopAddsEveryStepToTheLast) {
    // The spinner: +3 degrees every 0.01 s, without end: 300 degrees a second, whatever the frame time.
    auto t = Tweens::to<float>(nullptr, [this] { return value; }, [this](const float& v) { value = v; }, 3, 0.01f);
    t->setRelative().setEase(Ease::Linear).setLoops(-1, LoopType::Incremental);
    // A frame of 1/60 s spans one and two thirds runs, so one tick can pass more than one
    // boundary. The 60 frames make 1 s, which is 100 runs of 3.
    for (int i = 0; i < 60; ++i) tick(1.0 / 60);
    EXPECT_NEAR(value, 300, 1e-2);
    // Each tick now spans two and a half runs; 0.5 s adds 50 runs, for 150 runs and 150 * 3 = 450
    // in all.
    for (int i = 0; i < 20; ++i) tick(0.025);
    EXPECT_NEAR(value, 450, 1e-2);
    EXPECT_TRUE(t->isPlaying());
    EXPECT_FALSE(t->isComplete());
    EXPECT_EQ(t->completedLoops(), 150);
}

TEST_F(TweenTest, TheDelayRunsFirstAndCallbacksComeInOrder) {
    auto t = tweenValue(1, 0.5f);
    t->setDelay(0.5f);
    record(*t);
    run(1, 0.25);
    EXPECT_TRUE(calls.empty()) << "still waiting: nothing is called";
    EXPECT_EQ(value, 0);
    run(3, 0.25);
    // The second tick uses up the delay exactly and starts the tween at progress 0, hence "update
    // 0". The next two reach 0.25 s and 0.5 s of the run, and the last one also brings the step,
    // the completion and the auto-kill.
    const std::vector<std::string> want = {"start", "play", "update 0", "update 50", "update 100", "step", "complete", "kill"};
    EXPECT_EQ(calls, want);
    EXPECT_FALSE(t->isActive());
    EXPECT_EQ(Tweens::activeCount(), 0u);
}

TEST_F(TweenTest, ATweenThatStaysAfterCompletingRestsPausedAndCanBeRewoundAndRestarted) {
    auto t = tweenValue(1, 0.5f);
    t->setAutoKill(false);
    record(*t);
    // The run is over after the second tick; the third finds the tween at rest.
    run(3, 0.25);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(t->isComplete());
    EXPECT_FALSE(t->isPlaying());
    EXPECT_TRUE(t->isActive());
    EXPECT_EQ(calls.back(), "pause");
    calls.clear();
    t->play(); // a completed tween does not play again
    EXPECT_FALSE(t->isPlaying());

    // The tween was already paused by its completion, so the rewind reports no further "pause".
    t->rewind();
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(t->isComplete());
    EXPECT_FALSE(t->isPlaying());
    EXPECT_EQ(calls, (std::vector<std::string>{"rewind"}));
    run(2, 0.25);
    EXPECT_EQ(value, 0) << "rewound tweens wait";

    calls.clear();
    // Unlike play(), restart() also works from the rewound state as a fresh run: "start" is
    // reported again.
    t->restart();
    run(1, 0.25);
    EXPECT_NEAR(value, 0.5f, 1e-6);
    EXPECT_EQ(calls, (std::vector<std::string>{"start", "play", "update 50"}));
    t->pause();
    run(2, 0.25);
    EXPECT_NEAR(value, 0.5f, 1e-6);
    calls.clear();
    // play() calls back at once, without waiting for a tick, and complete() likewise writes the
    // end value at once.
    t->play();
    EXPECT_EQ(calls, (std::vector<std::string>{"play"}));
    t->complete();
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(t->isComplete());
    // With auto-kill off, completion does not end the tween, so it takes an explicit kill.
    t->kill();
    EXPECT_EQ(calls.back(), "kill");
    EXPECT_FALSE(t->isActive());
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndFirst) {
    auto t = tweenValue(8, 1);
    t->setLoops(2, LoopType::Restart);
    record(*t);
    tick(0.25);
    calls.clear();
    t->kill(true);
    EXPECT_EQ(value, 8);
    // The jump passes two run ends but writes once: the first run's step comes before the write of
    // 8 ("update 800"), the last run's step and the completion after it.
    EXPECT_EQ(calls, (std::vector<std::string>{"step", "update 800", "step", "complete", "kill"}));
    calls.clear();
    t->kill(true);
    EXPECT_TRUE(calls.empty()) << "killing twice does nothing";
}

TEST_F(TweenTest, KillByTargetCancelsADelayedStart) {
    SceneObject* o = SceneObject::New("Slider");
    Recorder* target = addRecorder(o, "T");
    auto t = tweenValue(5, 1, target);
    t->setDelay(1);
    record(*t);
    auto other = tweenValue(5, 1); // no target: not touched
    tick(0.5);
    // A tween still waiting out its delay already counts as tweening its target.
    EXPECT_TRUE(Tweens::isTweening(target));
    EXPECT_EQ(Tweens::kill(target), 1);
    EXPECT_FALSE(Tweens::isTweening(target));
    EXPECT_EQ(calls, (std::vector<std::string>{"kill"}));
    EXPECT_TRUE(other->isActive());
    // The other tween has been writing the same field for 0.5 s. It is stopped before value is set
    // back to 0, so that a later change could come only from the delayed one.
    other->kill();
    value = 0;
    // 1.5 s more goes well past the point, 1 s after creation, where the delay would have ended.
    run(6, 0.25);
    EXPECT_EQ(value, 0) << "the delayed tween never started";
    EXPECT_EQ(calls, (std::vector<std::string>{"kill"}));
}

TEST_F(TweenTest, ATweenOnADestroyedObjectStopsWithoutTouchingIt) {
    SceneObject* o = SceneObject::New("Gone");
    Recorder* target = addRecorder(o, "T");
    int writes = 0, writesAfterDestroy = 0;
    bool destroyed = false;
    auto t = Tweens::to<float>(
        target, [target] { return static_cast<float>(target->speed); },
        [&, target](const float& v) {
            ++writes;
            if (destroyed) ++writesAfterDestroy;
            target->speed = v;
        },
        10, 1);
    int kills = 0;
    t->onKill([&] { ++kills; });
    tick(0.25);
    EXPECT_EQ(writes, 1);
    LifeCycle::Destroy(o);
    tick(0.25); // destroyed at the end of this frame (the tween still wrote during it)
    // Raised only after the tick that carries out the destruction, because the write made earlier
    // in that frame is allowed.
    destroyed = true;
    tick(0.25);
    tick(0.25);
    EXPECT_EQ(writesAfterDestroy, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(t->isActive());
    EXPECT_EQ(Tweens::activeCount(), 0u);
}

TEST_F(TweenTest, TransformTweensStopWhenTheirObjectIsDestroyed) {
    SceneObject* o = SceneObject::New("Mover");
    auto t = TransformTweens::localMove(o->transform(), {10, 0, 0}, 1);
    t->setEase(Ease::Linear);
    tick(0.5);
    EXPECT_NEAR(o->transform()->localPosition().x, 5, 1e-4);
    // The object goes away between two frames, not at the end of one, so the very next tick
    // already meets a missing target.
    LifeCycle::DestroyImmediate(o);
    tick(0.1);
    tick(0.1); // the freed transform is never written (a sanitizer run would see it)
    EXPECT_FALSE(t->isActive());
}

TEST_F(TweenTest, BlendableMovesAddUpWithEachOtherAndWithDirectChanges) {
    SceneObject* o = SceneObject::New("Blend");
    Transform* tr = o->transform();
    tr->setLocalPosition({1, 1, 1});
    // The returned pointer is dropped, yet the tween plays on: the caller need not hold it.
    TransformTweens::localMoveBy(tr, {10, 0, 0}, 1)->setEase(Ease::Linear);
    TransformTweens::localMoveBy(tr, {0, 4, 0}, 0.5f)->setEase(Ease::Linear);
    // x is 1 + 10 * 0.25 = 3.5 and y is 1 + 4 * 0.5 = 3. Both moves write the same position, so
    // each must add just its own change; writing a whole position would undo the other's.
    tick(0.25);
    EXPECT_NEAR(tr->localPosition().x, 3.5f, 1e-4);
    EXPECT_NEAR(tr->localPosition().y, 3, 1e-4);
    tr->setLocalPosition(tr->localPosition() + core::Vector3{0, 0, 5}); // a change of its own is kept
    tick(0.25);
    tick(0.5);
    EXPECT_NEAR(tr->localPosition().x, 11, 1e-4);
    EXPECT_NEAR(tr->localPosition().y, 5, 1e-4);
    EXPECT_NEAR(tr->localPosition().z, 6, 1e-4);
}

TEST_F(TweenTest, RotationsByAnglesTurnBeyondAWholeTurn) {
    SceneObject* o = SceneObject::New("Spin");
    Transform* tr = o->transform();
    auto t = TransformTweens::rotateBy(tr, {0, 0, 720}, 1);
    t->setEase(Ease::Linear);
    // Two whole turns: a quarter of the time is half a turn, not a quarter of the shortest way.
    tick(0.25);
    EXPECT_NEAR(std::fabs(tr->localEulerAngles().z - 180), 0, 1e-2);
    // 0.375 of 720 degrees is 270. At the end the 720 degrees are two whole turns, which read as
    // 0.
    tick(0.125);
    EXPECT_NEAR(tr->localEulerAngles().z, 270, 1e-2);
    tick(0.625);
    EXPECT_NEAR(std::fmod(tr->localEulerAngles().z + 360, 360), 0, 1e-2);
}

TEST_F(TweenTest, FromPlaysFromTheGivenValueToThePresentOne) {
    value = 3;
    auto t = tweenValue(7, 1);
    // The given 7 becomes the start and the present 3 the end, so half time shows 5.
    t->from();
    EXPECT_EQ(value, 7) << "shows the from value at once";
    tick(0.5);
    EXPECT_NEAR(value, 5, 1e-5);
    tick(0.5);
    EXPECT_NEAR(value, 3, 1e-5);
}

TEST_F(TweenTest, ScaledTimeStopsWithTheTimeScaleUnlessTheTweenIgnoresIt) {
    float a = 0, b = 0;
    Tweens::to<float>(nullptr, [&] { return a; }, [&](const float& v) { a = v; }, 1, 1)->setEase(Ease::Linear);
    Tweens::to<float>(nullptr, [&] { return b; }, [&](const float& v) { b = v; }, 1, 1)->setEase(Ease::Linear).setUpdate(true);
    Time::timeScale = 0.5;
    // The tick is 0.5 s of real time and 0.25 s of scaled time; setUpdate(true) makes the second
    // tween follow the former.
    tick(0.5);
    EXPECT_NEAR(a, 0.25f, 1e-6);
    EXPECT_NEAR(b, 0.5f, 1e-6);
}

TEST_F(TweenTest, ATweenMadeByATweenCallbackFirstMovesInTheNextFrame) {
    // -1 marks that the setter has not run yet. The getter turns it into 0, so the inner tween
    // starts from 0 and not from the mark.
    float later = -1;
    auto t = Tweens::delayedCall(0.1f, [&] {
        Tweens::to<float>(nullptr, [&] { return later < 0 ? 0.0f : later; }, [&](const float& v) { later = v; }, 1, 1)
            ->setEase(Ease::Linear);
    });
    tick(0.1);
    EXPECT_EQ(later, -1);
    EXPECT_FALSE(t->isActive());
    // The new tween gets this whole tick, so it is half-way after 0.5 s.
    tick(0.5);
    EXPECT_NEAR(later, 0.5f, 1e-6);
}

TEST_F(TweenTest, ACallbackThatThrowsIsLoggedAndTheTweenGoesOn) {
    auto t = tweenValue(1, 0.5f);
    // The callback throws on each update. The exception must not leave tick, and the value must
    // still reach its end.
    t->onUpdate([] { throw std::runtime_error("bad update"); });
    tick(0.25);
    tick(0.25);
    EXPECT_EQ(value, 1);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("tween update callback failed: bad update"), std::string::npos);
}

TEST_F(TweenTest, ResetDropsEveryTweenWithoutCallingIt) {
    auto t = tweenValue(1, 1);
    record(*t);
    // Had the reset gone through the normal kill, record would have left a "kill" in calls.
    Engine::instance().reset();
    EXPECT_FALSE(t->isActive());
    EXPECT_TRUE(calls.empty());
    // The tween phase hook is installed again for the next tween.
    tweenValue(1, 1);
    tick(0.5);
    EXPECT_NEAR(value, 0.5f, 1e-6);
}

} // namespace
