// Tweens for scripts: the counter rule, the duration margin and the linear default, sequences taking endless
// tweens, the fade and colour rules (graphics, text meshes, nothing to fade, everything below), the
// user-interface camera for world moves, and the errors scripts get.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Callable.h"
#include "core/Error.h"
#include "core/Value.h"
#include "engine/object/Engine.h"
#include "engine/object/LifeCycle.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/world/TextMesh.h"
#include "ui/DoTween.h"

using namespace hearth;
using namespace hearth::engine;
using hearth::ui::DoTween;

namespace {

// Tweens move only when the engine ticks, so the tests set the time themselves and need no real
// waiting. The reset on both sides drops tweens and objects that another test left in the shared
// engine.
class DoTweenTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::instance().reset(); }
    void TearDown() override { Engine::instance().reset(); }
    void tick(double dt = 0.02) { Engine::instance().tick(dt); }
    // Runs whole frames: 0.5 s at 0.02 is 25 ticks. Rounding keeps a quotient that lands just
    // below a whole number from losing a frame.
    void run(double seconds, double dt = 0.02) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / dt)); ++i) tick(dt);
    }
    // Makes a script function that records the arguments of each call. It holds the vector by
    // reference, so the vector must outlive any tick that can still call it.
    static core::CallableRef function(std::vector<core::Values>& calls) {
        return std::make_shared<core::NativeCallable>([&calls](const core::Values& v) {
            calls.push_back(v);
            return core::Values{};
        });
    }
    static Transform* object(const char* name) { return SceneObject::New(name)->transform(); }
};

// About 50 frames pass between 0 and 3, yet the setter hears just 1, 2 and 3: frames that give the
// same whole number are silent, and so is the starting 0.
TEST_F(DoTweenTest, ACounterCallsItsSetterOncePerNewWholeNumberAndNeverWithTheStart) {
    std::vector<core::Values> calls;
    DoTween::To(nullptr, 0, 3, 1, function(calls));
    // Running past the end also shows that finishing brings no extra call.
    run(1.2);
    ASSERT_EQ(calls.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(calls[static_cast<std::size_t>(i)].at(0).asInt64(), i + 1);
}

TEST_F(DoTweenTest, ATimerOfNoLengthCompletesOnTheNextUpdateAndCallsBackWithItsDoTween) {
    std::vector<core::Values> calls;
    DoTween::Ref d = DoTween::NoneTo(object("T"), 0)->OnComplete(function(calls));
    // Even with no length, the completion waits for a tick, so a script can still attach its
    // handlers after making the timer.
    EXPECT_TRUE(calls.empty());
    tick();
    ASSERT_EQ(calls.size(), 1u);
    // The script gets the same wrapper it was given, not a new one around the tween.
    EXPECT_EQ(calls[0].at(0).asObject(), d.get());
    EXPECT_TRUE(d->IsComplete());
}

TEST_F(DoTweenTest, EveryDurationCarriesTheMarginAndSingleTweensAreLinear) {
    Transform* t = object("Mover");
    // The z of 2 differs from the 5 asked for below, so a move that touched z would show.
    t->setLocalPosition({0, 0, 2});
    DoTween::Ref d = DoTween::LocalMoveTo(t, {10, 20, 5}, 1);
    EXPECT_EQ(d->current().ease(), Ease::Linear);
    EXPECT_EQ(d->target(), t);
    run(0.5);
    // Linear easing over 1.00001 s puts x at about 4.99995 after half a second.
    EXPECT_NEAR(t->localPosition().x, 10 * 0.5f / 1.00001f, 1e-4);
    run(0.5);
    EXPECT_FALSE(d->IsComplete()) << "1 s of frames is just short of 1.00001 s";
    tick();
    EXPECT_TRUE(d->IsComplete());
    EXPECT_EQ(t->localPosition(), (core::Vector3{10, 20, 2})) << "the local z stays";
    // Jumps and sequences keep the engine's defaults and wrap a sequence without a target.
    DoTween::Ref j = DoTween::Jump(t, {0, 0, 0}, 3, 1);
    EXPECT_EQ(j->tweener(), nullptr);
    ASSERT_NE(j->sequence(), nullptr);
    EXPECT_EQ(j->target(), nullptr);
    // Compared with a freshly made sequence, so the test follows the engine's default ease
    // whatever it is.
    EXPECT_EQ(j->current().ease(), Sequence().ease());
}

// A sequence needs a finite length, so a tween with -1 loops is given 2147483647, the largest
// 32-bit int, when it is appended.
TEST_F(DoTweenTest, AppendGivesAnEndlessTweenTheLargestLoopCountAndOnlySequencesTakeTweens) {
    Transform* t = object("Spin");
    DoTween::Ref spin = DoTween::RotateBy(t, {0, 0, 90}, 1)->Loop(-1, 2);
    DoTween::Ref seq = DoTween::Sequence()->Append(spin);
    EXPECT_EQ(spin->current().loops(), 2147483647);
    EXPECT_TRUE(spin->current().isNested());
    EXPECT_EQ(seq->sequence()->size(), 1u);

    DoTween::Ref single = DoTween::ScaleTo(t, {2, 2, 2}, 1);
    DoTween::Ref endless = DoTween::NoneTo(t, 1)->Loop(-1);
    // Append and Insert on a single tween still return it, so a script's chain does not break.
    single->Append(endless)->Insert(DoTween::NoneTo(t, 1));
    EXPECT_EQ(endless->current().loops(), 2147483647) << "set even when nothing takes it";
    EXPECT_FALSE(endless->current().isNested());
    // A sequence's loops restart whatever kind is asked; From on a sequence does nothing.
    seq->Loop(3, 1)->From();
    EXPECT_EQ(seq->current().loops(), 3);
    EXPECT_EQ(seq->current().loopType(), LoopType::Restart);
}

// Two effects run side by side: the ordinary fade changes the colour of the object's own graphic,
// while a start handler cross-fades the graphics through their separate fade colour. A script's
// OnStart takes the place of that handler, so the second pass loses the cross-fade but keeps the
// fade.
TEST_F(DoTweenTest, FadeToAllCrossFadesEverythingBelowWhenItStartsUnlessTheScriptTookTheStart) {
    for (bool replaced : {false, true}) {
        Engine::instance().reset();
        SceneObject* parent = SceneObject::New("Panel");
        Image* own = parent->AddComponent<Image>();
        SceneObject* child = SceneObject::New("Icon");
        child->transform()->SetParent(parent->transform());
        Image* below = child->AddComponent<Image>();
        std::vector<core::Values> starts;
        DoTween::Ref d = DoTween::FadeToAll(parent->transform(), 0, 0.5f);
        // Attached before the first tick, since the start handler runs when the tween begins to
        // play.
        if (replaced) d->OnStart(function(starts));
        run(0.6);
        SCOPED_TRACE(replaced);
        EXPECT_NEAR(own->color().a, 0, 1e-4) << "the fade rule: the object's own graphic";
        if (replaced) {
            EXPECT_EQ(starts.size(), 1u);
            EXPECT_EQ(below->fadeColor().a, 1.0f) << "the script's start replaced the cross-fade";
            EXPECT_EQ(own->fadeColor().a, 1.0f);
        } else {
            EXPECT_NEAR(below->fadeColor().a, 0, 1e-4);
            EXPECT_NEAR(own->fadeColor().a, 0, 1e-4) << "its own graphic cross-fades too";
            EXPECT_EQ(below->color().a, 1.0f) << "children fade by cross-fade only";
        }
    }
}

// The fade writes the whole colour, not just the alpha, and takes red, green and blue from the
// moment it was made. A colour set while it runs is therefore overwritten on the next frame.
TEST_F(DoTweenTest, AFadeOfATextMeshKeepsTheColourItHadWhenTheTweenWasMade) {
    SceneObject* o = SceneObject::New("Label");
    TextMesh* text = o->AddComponent<TextMesh>();
    text->color = {0.2f, 0.4f, 0.6f, 1};
    // Alpha is given on a scale of 0 to 255, so 128 ends at about 0.502.
    DoTween::FadeTo(o->transform(), 128, 1);
    run(0.5);
    // Red is set halfway with the current alpha kept, so the change under test is in the colour
    // alone.
    text->color = {1, 0, 0, text->color.a};
    run(0.6);
    EXPECT_NEAR(text->color.r, 0.2f, 1e-6);
    EXPECT_NEAR(text->color.g, 0.4f, 1e-6);
    EXPECT_NEAR(text->color.b, 0.6f, 1e-6);
    EXPECT_NEAR(text->color.a, 128.0f / 255, 1e-6);
}

// With no graphic or text mesh to change, the script still gets a tween whose completion comes on
// time, so code waiting for it carries on.
TEST_F(DoTweenTest, AFadeOrColourChangeWithNothingToChangeIsATimerOfTheSameLength) {
    Transform* bare = object("Bare");
    std::vector<core::Values> done;
    DoTween::FadeTo(bare, 0, 0.5f)->OnComplete(function(done));
    DoTween::Ref c = DoTween::ColorTo(bare, {255, 0, 0, 255}, 0.5f)->OnComplete(function(done));
    // 25 frames make 0.5 s, just short of the 0.500005 s that the margin gives, so one more tick
    // is needed.
    run(0.5);
    EXPECT_TRUE(done.empty());
    tick();
    EXPECT_EQ(done.size(), 2u);
    EXPECT_EQ(c->target(), bare);
}

TEST_F(DoTweenTest, ColourChangesDivideBy255AndColorToAllCrossFadesTheGraphicsBelow) {
    SceneObject* parent = SceneObject::New("Panel");
    Image* own = parent->AddComponent<Image>();
    SceneObject* child = SceneObject::New("Icon");
    child->transform()->SetParent(parent->transform());
    Image* below = child->AddComponent<Image>();
    // 51 / 255 is 0.2, the green value expected below.
    DoTween::ColorToAll(parent->transform(), {255, 51, 0, 255}, 0.5f);
    run(0.6);
    EXPECT_NEAR(own->color().r, 1, 1e-5);
    EXPECT_NEAR(own->color().g, 0.2f, 1e-5);
    EXPECT_NEAR(own->color().b, 0, 1e-5);
    EXPECT_NEAR(below->fadeColor().g, 0.2f, 1e-4);
    EXPECT_EQ(below->color(), (core::Color{1, 1, 1, 1}));
    // The own graphic gets both changes, so its drawn green is 0.2 * 0.2 = 0.04; the child keeps
    // its white colour and is tinted by the cross-fade alone.
    EXPECT_NEAR(own->drawColor().g, 0.04f, 1e-4) << "the cross-fade multiplies the colour";
}

// Targets of world moves are screen points, turned into world positions by the camera named
// "UICamera". The camera is remembered once found and looked up again after it is destroyed.
TEST_F(DoTweenTest, WorldMovesNeedTheUserInterfaceCameraAndFindItAgainWhenItIsGone) {
    Transform* t = object("Mover");
    try {
        DoTween::MoveTo(t, {100, 100, 10}, 1);
        FAIL() << "no UICamera: must fail";
    } catch (const core::Error& e) {
        EXPECT_NE(std::string(e.what()).find("\"UICamera\""), std::string::npos) << e.what();
    }
    // The failed call must not leave a half-made tween running.
    EXPECT_EQ(Tweens::activeCount(), 0u);

    SceneObject* camObject = SceneObject::New("UICamera");
    Camera* cam = camObject->AddComponent<Camera>();
    // Computed with the same camera before the move, so the test needs no knowledge of its
    // projection.
    const core::Vector3 end = cam->ScreenToWorldPoint({100, 100, 10});
    DoTween::MoveTo(t, {100, 100, 10}, 1);
    run(1.1);
    EXPECT_NEAR(t->position().x, end.x, 1e-4);
    EXPECT_NEAR(t->position().y, end.y, 1e-4);
    EXPECT_EQ(DoTween::camera(), cam);

    // Destroyed at once, so the name no longer leads to the old camera when the second one is
    // made.
    LifeCycle::DestroyImmediate(camObject);
    SceneObject* second = SceneObject::New("UICamera");
    Camera* cam2 = second->AddComponent<Camera>();
    second->transform()->setPosition({50, 0, 0});
    EXPECT_EQ(DoTween::camera(), cam2);
    // An offset is the difference of two converted points, which cancels the camera's position:
    // the 50 units it was moved must not show up in the move.
    const core::Vector3 by = cam2->ScreenToWorldPoint({10, 0, 0}) - cam2->ScreenToWorldPoint({0, 0, 0});
    const core::Vector3 before = t->position();
    DoTween::MoveBy(t, {10, 0, 0}, 0.5f);
    run(0.6);
    EXPECT_NEAR(t->position().x - before.x, by.x, 1e-4);
}

// Ease code 36 and loop kind 3 are refused when they are set, not later during a tick.
TEST_F(DoTweenTest, BadEaseCodesLoopKindsAndTargetsFailWithTheOperationNamed) {
    Transform* t = object("T");
    EXPECT_THROW(DoTween::ScaleTo(t, {1, 1, 1}, 1)->Ease(36), core::Error);
    EXPECT_THROW(DoTween::ScaleTo(t, {1, 1, 1}, 1)->Loop(2, 3), core::Error);
    try {
        DoTween::FadeTo(nullptr, 0, 1);
        FAIL();
    } catch (const core::Error& e) {
        // The operation's name in the text tells a script author which call failed.
        EXPECT_NE(std::string(e.what()).find("DoTween.FadeTo"), std::string::npos);
    }
}

// Takes one tween through its whole life. Auto-kill is off, because a tween that is killed on
// completion could not be rewound or restarted afterwards.
TEST_F(DoTweenTest, SettingsAndControlActOnTheWrappedTween) {
    Transform* t = object("T");
    std::vector<core::Values> kills, rewinds;
    DoTween::Ref d = DoTween::ScaleTo(t, {3, 3, 3}, 1)->Ease(5)->Delay(0.5f)->SetAutoKill(false);
    d->OnKill(function(kills))->OnRewind(function(rewinds));
    EXPECT_EQ(d->current().ease(), Ease::InQuad);
    run(1.0);
    // One second less the 0.5 s delay is half the duration; InQuad squares that to 0.25, so the
    // scale from 1 to 3 stands at 1.5.
    EXPECT_NEAR(t->localScale().x, 1 + 2 * 0.25f, 1e-3);
    d->Complete();
    EXPECT_TRUE(d->IsComplete());
    EXPECT_FALSE(d->IsPlaying());
    EXPECT_EQ(t->localScale().x, 3);
    d->Rewind();
    EXPECT_EQ(t->localScale().x, 1);
    EXPECT_EQ(rewinds.size(), 1u);
    d->Restart();
    EXPECT_TRUE(d->IsPlaying());
    // 0.2 s is well inside the 0.5 s delay, so the scale has not moved yet.
    run(0.2);
    EXPECT_EQ(t->localScale().x, 1) << "restart waits for the delay again";
    // With true, the tween jumps to its end value before it is killed, and the kill handler is
    // called once.
    d->Kill(true);
    EXPECT_EQ(t->localScale().x, 3);
    EXPECT_EQ(kills.size(), 1u);
}

} // namespace
