// The skeleton components for scripts: SetAnim's duration, AddAnim's delay (the current animation's, for
// every call), SetSlot on the shared data, colour and opacity kept apart, completion functions once per
// loop, and the errors scripts get.
#include <gtest/gtest.h>

#include <string>

#include "../engine/skeleton/SkeletonTestSupport.h"
#include "core/Error.h"
#include "engine/object/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/skeleton/SkeletonTracks.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "ui/SpineAnim.h"
#include "ui/SpineGraphic.h"

using namespace skeletontest;

namespace {

// The helpers return borrowed pointers: the objects belong to the engine, so nothing obtained here
// may be used after TearDown. The reset keeps the objects of one test out of the next.
class SpineFacadeTest : public ::testing::Test {
protected:
    void TearDown() override { engine::Engine::instance().reset(); }

    // The skeleton component has its data before the facade is added, so tests start from a
    // complete object. Passing the same shared pointer twice gives two objects over one set of
    // data, which the SetSlot test relies on.
    ui::SpineAnim* sceneSkeleton(std::shared_ptr<SkeletonData> data, const char* name = "Hero") {
        SceneObject* o = SceneObject::New(name);
        o->AddComponent<SkeletonAnimation>()->setSkeletonData(std::move(data));
        return o->AddComponent<ui::SpineAnim>();
    }
    ui::SpineGraphic* uiSkeleton(std::shared_ptr<SkeletonData> data) {
        SceneObject* o = SceneObject::New("Portrait");
        o->AddComponent<SkeletonGraphic>()->setSkeletonData(std::move(data));
        return o->AddComponent<ui::SpineGraphic>();
    }
};

TEST_F(SpineFacadeTest, SetAnimReturnsTheDurationAndAddAnimQueuesByTheCurrentDuration) {
    ui::SpineAnim* s = sceneSkeleton(readSkeleton());
    ASSERT_NE(s->anim(), nullptr);
    EXPECT_FLOAT_EQ(s->SetAnim("long", false), 2);
    // This replaces long on the track, so 0.5 s, not 2 s, is the delay that both AddAnim calls
    // below must take.
    EXPECT_FLOAT_EQ(s->SetAnim("short", true), 0.5f);
    s->AddAnim("wave", false);
    s->AddAnim("long", false); // the same delay: the current animation's, not the last queued one's
    SkeletonTracks& st = *s->anim()->state();
    // Queued entries are linked from the current one: short, then wave, then long. Each link is
    // asserted before it is followed.
    auto first = st.getCurrent(0)->next;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    EXPECT_FLOAT_EQ(first->delay, 0.5f);
    EXPECT_FLOAT_EQ(first->next->delay, 0.5f);
    EXPECT_EQ(first->next->animation->name, "long");

    // The message is part of what is checked, so the error is caught by hand. FAIL returns from
    // the test and is not itself caught below.
    try {
        s->SetAnim("fly", false);
        FAIL() << "an unknown animation must fail";
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "skeleton hero.skel has no animation \"fly\"");
    }
    // With the track cleared there is no current animation to take a delay from, so AddAnim has to
    // refuse instead of queueing at some default.
    st.clearTrack(0);
    try {
        s->AddAnim("wave", false);
        FAIL() << "AddAnim with nothing playing must fail";
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "AddAnim(\"wave\"): nothing plays on track 0");
    }
}

TEST_F(SpineFacadeTest, SetSlotChangesTheSharedDataAndShowsAtOnce) {
    auto data = readSkeleton();
    ui::SpineAnim* a = sceneSkeleton(data, "A");
    ui::SpineAnim* b = sceneSkeleton(data, "B");
    a->SetSlot("hat", false);
    EXPECT_EQ(a->anim()->skeleton()->findSlot("hat")->attachment, nullptr) << "hidden at once";
    // Hiding empties the attachment name in the shared setup data, so later setup poses of any
    // skeleton built on it leave the slot bare.
    EXPECT_FALSE(data->slots[1].attachmentName.has_value());
    EXPECT_NE(b->anim()->skeleton()->findSlot("hat")->attachment, nullptr) << "b shows it until its next setup pose";
    // The two skeletons hold their own slots and read the shared data when the setup pose is
    // applied, which is why b changes here and not at the call on a.
    b->anim()->skeleton()->setSlotsToSetupPose();
    EXPECT_EQ(b->anim()->skeleton()->findSlot("hat")->attachment, nullptr);
    a->SetSlot("hat", true);
    ASSERT_NE(a->anim()->skeleton()->findSlot("hat")->attachment, nullptr);
    EXPECT_EQ(a->anim()->skeleton()->findSlot("hat")->attachment->name, "hat");
    a->SetSlot("tail", false); // no such slot: nothing changes
    EXPECT_NE(a->anim()->skeleton()->findSlot("hat")->attachment, nullptr);
}

TEST_F(SpineFacadeTest, ASceneSkeletonInitialisesForSetSlotButKeepsAnExistingOne) {
    SceneObject* o = SceneObject::New("Late");
    auto* k = o->AddComponent<SkeletonAnimation>();
    auto* s = o->AddComponent<ui::SpineAnim>();
    // Going through the player bypasses the component's own setter, so the data is there but
    // valid() is still false. SetSlot must then build the skeleton itself.
    k->player.setSkeletonData(readSkeleton()); // given data without initialising
    ASSERT_FALSE(k->valid());
    s->SetSlot("hat", false);
    ASSERT_TRUE(k->valid());
    Skeleton* built = k->skeleton();
    // The flip is a marker: a rebuilt skeleton would have lost it, even if it happened to land at
    // the same address.
    built->flipX = true;
    s->SetSlot("hat", true);
    EXPECT_EQ(k->skeleton(), built);
    EXPECT_TRUE(k->skeleton()->flipX);
}

TEST_F(SpineFacadeTest, ColourAndOpacityAreKeptApart) {
    ui::SpineGraphic* g = uiSkeleton(readSkeleton());
    g->SetColor(0.2f, 0.4f, 0.6f);
    g->SetOpacity(0.5f);
    EXPECT_EQ(g->anim()->skeleton()->color, (core::Color{0.2f, 0.4f, 0.6f, 0.5f}));
    // SetColor takes three parts and must carry the alpha of 0.5 over, just as SetOpacity above
    // left the three colour parts alone.
    g->SetColor(1, 0, 0);
    EXPECT_EQ(g->anim()->skeleton()->color, (core::Color{1, 0, 0, 0.5f}));
    g->SetOpacity(1);
    EXPECT_EQ(g->anim()->skeleton()->color, (core::Color{1, 0, 0, 1}));
    g->SetFlipX(true);
    EXPECT_TRUE(g->anim()->skeleton()->flipX);
    g->SetAnimSpeed(2);
    EXPECT_FLOAT_EQ(g->anim()->player.timeScale, 2);
    g->SetSkin("blue");
    EXPECT_EQ(g->anim()->skeleton()->findSlot("body")->attachment->path, "body_blue");
    EXPECT_THROW(g->SetSkin("green"), core::Error);
}

TEST_F(SpineFacadeTest, TheCompletionFunctionRunsOncePerLoop) {
    ui::SpineGraphic* g = uiSkeleton(readSkeleton());
    int calls = 0;
    // The function counts through a reference to a local, so it must not be called after this
    // test's body ends.
    auto func = std::make_shared<core::NativeCallable>([&](const core::Values&) {
        ++calls;
        return core::Values{};
    });
    EXPECT_FLOAT_EQ(g->SetAnim("short", true, func), 0.5f);
    g->SetAnimSpeed(2); // the component's time scale: 1.25 s play 2.5 s
    // 1.25 s at speed 2 play 2.5 s, and 2.5 / 0.5 makes five loops completed inside a single
    // update.
    g->anim()->player.update(1.25f);
    EXPECT_EQ(calls, 5);
    calls = 0;
    g->SetAnim("wave", false, func);
    // Two long updates, because a function that ran again while the finished animation is held
    // would count more than 1.
    g->anim()->player.update(3);
    g->anim()->player.update(3);
    EXPECT_EQ(calls, 1);
    calls = 0;
    // A null function also has to leave the earlier one behind: func was given to the two
    // animations before and must stay silent now.
    g->SetAnim("short", true, nullptr); // no function: nothing subscribed
    g->anim()->player.update(3);
    EXPECT_EQ(calls, 0);
}

TEST_F(SpineFacadeTest, AnObjectWithoutASkeletonGivesAClearError) {
    SceneObject* o = SceneObject::New("Empty");
    auto* s = o->AddComponent<ui::SpineAnim>();
    // Looking up the skeleton answers null without an error; the error comes from the call that
    // needs it, and names that call.
    EXPECT_EQ(s->anim(), nullptr);
    try {
        s->SetAnim("wave", true);
        FAIL();
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "SetAnim: the object has no skeleton component");
    }
}

} // namespace
