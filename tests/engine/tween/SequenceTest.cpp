// Sequences: appended and inserted tweens on one time line, callbacks in time order, loops of the whole,
// endless tweens put in, and jumps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../SceneTestSupport.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"

using namespace scenetest;

namespace {

// Builds sequences from linear float tweens on the fixture's own fields and steps them through
// simulated time, checking the values and the order in which callbacks arrive. The tweens write a,
// b and c and log their start and completion in calls, to which the tests may add marks of their
// own. Children are put in before the first tick, and from then on the sequence alone moves them.
// Other tests cover nested control calls, a jump made as a sequence, and time lines without
// length.
class SequenceTest : public EngineFixture {
protected:
    float a = 0, b = 0, c = 0;
    std::vector<std::string> calls;

    // Both closures refer to v itself, so it must outlive the tween. The name is kept as a bare
    // pointer, which is why callers pass string literals.
    std::shared_ptr<ValueTween<float>> linear(float& v, float end, float duration, const char* name) {
        auto t = Tweens::to<float>(nullptr, [&v] { return v; }, [&v](const float& x) { v = x; }, end, duration);
        t->setEase(Ease::Linear);
        t->onStart([this, name] { calls.push_back(std::string(name) + " start"); })
            .onComplete([this, name] { calls.push_back(std::string(name) + " complete"); });
        return t;
    }
    // The "frame" mark goes in after the tick, so the entries between two marks all come from one
    // tick.
    void tickAndNote(double dt) {
        tick(dt);
        calls.push_back("frame");
    }
};

TEST_F(SequenceTest, AppendedTweensFollowEachOtherAndInsertedOnesRunAlongside) {
    // The time line is a from 0 to 1, b from 1 to 2, c from 0 to 0.5, "half" at 0.5 and "end" at
    // 2. An inserted tween leaves the place of the next append alone, and a callback adds no
    // length.
    auto s = Tweens::sequence();
    s->append(linear(a, 1, 1, "a"))
        .append(linear(b, 2, 1, "b"))
        .insert(0, linear(c, 4, 0.5f, "c"))
        .insertCallback(0.5f, [this] { calls.push_back("half"); })
        .appendCallback([this] { calls.push_back("end"); });
    s->onComplete([this] { calls.push_back("sequence complete"); });
    EXPECT_FLOAT_EQ(s->duration(), 2);
    EXPECT_EQ(Tweens::activeCount(), 1u) << "the children belong to the sequence";

    tickAndNote(0.25);
    EXPECT_NEAR(a, 0.25f, 1e-6);
    EXPECT_NEAR(c, 2, 1e-6);
    EXPECT_EQ(b, 0) << "b waits for its place";
    tickAndNote(0.25);
    // This tick goes from 0.5 to 1.25 and crosses the border at 1: a is brought to its end first,
    // then b gets the remaining 0.25 s, a quarter of the way to 2.
    tickAndNote(0.75);
    EXPECT_EQ(a, 1);
    EXPECT_NEAR(b, 0.5f, 1e-6);
    tickAndNote(0.75);
    EXPECT_EQ(b, 2);
    const std::vector<std::string> want = {
        "a start", "c start", "frame",                            // 0.25
        "c complete", "half", "frame",                            // 0.5
        "a complete", "b start", "frame",                         // 1.25
        "b complete", "end", "sequence complete", "frame"};       // 2
    EXPECT_EQ(calls, want);
    EXPECT_FALSE(s->isActive());
}

TEST_F(SequenceTest, ALoopingSequenceStartsItsChildrenAgainAndFiresItsCallbacksEachRun) {
    auto s = Tweens::sequence();
    int halves = 0;
    s->append(linear(a, 1, 1, "a")).append(linear(b, 1, 1, "b")).insertCallback(0.5f, [&] { ++halves; });
    s->setLoops(2, LoopType::Restart);
    tick(1.5);
    EXPECT_EQ(a, 1);
    EXPECT_NEAR(b, 0.5f, 1e-6);
    // The tick goes from 1.5 to 2.5, over the end of the first run and up to 0.5 in the second.
    // The callback placed at exactly 0.5 has then fired once in each run.
    tick(1.0); // into the second run: both are back at their starts, a moving again
    EXPECT_NEAR(a, 0.5f, 1e-6);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(halves, 2);
    tick(1.5);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_FALSE(s->isActive());
}

TEST_F(SequenceTest, AYoyoSequenceRunsItsTimeLineBackwards) {
    auto s = Tweens::sequence();
    s->append(linear(a, 1, 1, "a")).append(linear(b, 1, 1, "b"));
    s->setLoops(2, LoopType::Yoyo);
    tick(2);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    // 2.5 s is 0.5 s into the backward run, so the time line stands at 1.5: b is half-way back
    // while a still holds its end. At 3.5 s it stands at 0.5, with b at its start and a half-way.
    tick(0.5);
    EXPECT_EQ(a, 1);
    EXPECT_NEAR(b, 0.5f, 1e-6);
    tick(1);
    EXPECT_NEAR(a, 0.5f, 1e-6);
    EXPECT_EQ(b, 0);
    tick(0.5);
    EXPECT_EQ(a, 0);
    EXPECT_FALSE(s->isActive());
}

TEST_F(SequenceTest, AnEndlessTweenPutInGetsTheLargestLoopCount) {
    auto s = Tweens::sequence();
    auto t = linear(a, 1, 1, "a");
    t->setLoops(-1);
    s->append(t);
    // append changes the tween itself: its loop count of -1 has become a finite one.
    EXPECT_EQ(t->loops(), Sequence::kMaxLoops);
    EXPECT_TRUE(t->isNested());
    // What cannot go in is ignored: the sequence itself, or a tween already in one.
    s->append(s);
    auto other = Tweens::sequence();
    other->append(t);
    EXPECT_EQ(other->size(), 0u);
    EXPECT_EQ(s->size(), 1u);
    // Control calls on a child do nothing; killing the sequence kills it.
    t->pause();
    // The value still moves, which shows that the pause on the nested tween had no effect.
    tick(0.5);
    EXPECT_NEAR(a, 0.5f, 1e-6);
    s->kill();
    EXPECT_FALSE(t->isActive());
    // A kill without completion adds no "a complete" to the calls.
    EXPECT_EQ(calls.back(), "a start");
}

TEST_F(SequenceTest, KillByTargetKillsTheTweensOfATargetButNotTheirSequence) {
    SceneObject* o = SceneObject::New("Jumper");
    // One jump of height 4 over 1 s: x runs evenly while y follows a parabola, 4 * 4 * 0.5 * 0.5 =
    // 4 at half time and 4 * 4 * 0.75 * 0.25 = 3 at three quarters.
    auto s = TransformTweens::localJump(o->transform(), {10, 0, 0}, 4, 1, 1);
    tick(0.5);
    EXPECT_NEAR(o->transform()->localPosition().x, 5, 1e-4);
    EXPECT_NEAR(o->transform()->localPosition().y, 4, 1e-4);
    tick(0.25);
    EXPECT_NEAR(o->transform()->localPosition().y, 3, 1e-4);
    // The count of 0 means that nothing was stopped: a nested tween is not reached through its
    // target, and the jump still lands in the next tick.
    EXPECT_EQ(Tweens::kill(o->transform()), 0) << "the jump lives inside its sequence";
    tick(0.25);
    EXPECT_EQ(o->transform()->localPosition(), (core::Vector3{10, 0, 0}));
    EXPECT_FALSE(s->isActive());
}

// Neither time line has any length, so the first tick reaches its end at once. The callback at 0
// must still fire, and just once.
TEST_F(SequenceTest, AnEmptySequenceAndOneOfCallbacksOnlyCompleteOnTheirFirstUpdate) {
    auto s = Tweens::sequence();
    int done = 0, zero = 0;
    s->onComplete([&] { ++done; });
    auto t = Tweens::sequence();
    t->insertCallback(0, [&] { ++zero; });
    tick(0.02);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(zero, 1);
    EXPECT_FALSE(s->isActive());
    EXPECT_FALSE(t->isActive());
}

} // namespace
