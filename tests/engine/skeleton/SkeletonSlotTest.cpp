// Slots and skins: setup attachments from the shared data (a change there shows on every skeleton at its
// next setup pose), attachment and colour timelines, skins swapping what the old one showed.
#include <gtest/gtest.h>

#include "SkeletonTestSupport.h"
#include "core/Error.h"
#include "engine/skeleton/SkeletonTracks.h"
#include "engine/skeleton/Skeleton.h"

using namespace skeletontest;

namespace {

TEST(SkeletonSlotTest, SetupAttachmentsComeFromTheSharedDataAtTheNextSetupPose) {
    auto data = readSkeleton();
    Skeleton a(data), b(data);
    // Slot index 1 is "hat", the second in the slot list. Equal pointers show that the slot refers
    // to the skin's own attachment and not to a copy.
    EXPECT_EQ(a.findSlot("hat")->attachment, data->defaultSkin()->find(1, "hat"));
    EXPECT_EQ(a.findSlot("hand")->attachment, nullptr);

    // Clearing the name in the shared data changes no posed slot by itself. A slot looks its
    // attachment up when it is put back to the setup pose, so a, reset next, loses the hat while b
    // still shows it.
    data->slots[static_cast<std::size_t>(data->findSlot("hat"))].attachmentName.reset(); // hide
    a.setSlotToSetupPose(*a.findSlot("hat"));
    EXPECT_EQ(a.findSlot("hat")->attachment, nullptr);
    EXPECT_NE(b.findSlot("hat")->attachment, nullptr) << "b keeps its pose until its own setup pose";
    b.setSlotsToSetupPose();
    EXPECT_EQ(b.findSlot("hat")->attachment, nullptr);

    data->slots[static_cast<std::size_t>(data->findSlot("hat"))].attachmentName = "hat"; // show again
    a.setSlotsToSetupPose();
    ASSERT_NE(a.findSlot("hat")->attachment, nullptr);
    EXPECT_EQ(a.findSlot("hat")->attachment->name, "hat");
}

TEST(SkeletonSlotTest, AttachmentAndColourTimelinesPoseTheSlots) {
    auto data = readSkeleton();
    Skeleton s(data);
    SkeletonTracks state(data);
    state.setAnimation(0, "wave", false);
    state.update(0.25f);
    state.apply(s);
    EXPECT_NE(s.findSlot("hat")->attachment, nullptr);
    const core::Color c = s.findSlot("body")->color;
    // The body fades from ffffffff to 00000000 over 1 s, so at 0.25 s each channel is at 0.75.
    EXPECT_NEAR(c.r, 0.75f, 1e-4);
    EXPECT_NEAR(c.a, 0.75f, 1e-4);
    // This brings the track to 0.75 s, past the key at 0.5 whose name is null. That key clears
    // both the attachment and the slot's attachment name.
    state.update(0.5f);
    state.apply(s);
    EXPECT_EQ(s.findSlot("hat")->attachment, nullptr) << "the hat goes at 0.5 s";
    EXPECT_FALSE(s.findSlot("hat")->attachmentName.has_value());
}

TEST(SkeletonSlotTest, ASkinSwapsWhatTheSkinBeforeItShowed) {
    auto data = readSkeleton();
    Skeleton s(data);
    const RegionAttachment* plain = s.findSlot("body")->attachment;
    // The swap shows at once, without a setup pose. Both skins call the attachment "body", so the
    // tests below tell them apart by pointer and by path.
    s.setSkin("blue");
    ASSERT_NE(s.findSlot("body")->attachment, nullptr);
    EXPECT_NE(s.findSlot("body")->attachment, plain);
    EXPECT_EQ(s.findSlot("body")->attachment->path, "body_blue");
    EXPECT_EQ(s.findSlot("hat")->attachment->name, "hat") << "what the skin lacks comes from the default skin";
    // Going back to the setup pose keeps the chosen skin: "body" is still found in "blue" first.
    s.setSlotsToSetupPose();
    EXPECT_EQ(s.findSlot("body")->attachment->path, "body_blue");
    try {
        s.setSkin("green");
        FAIL() << "an unknown skin must fail";
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "skeleton hero.skel has no skin \"green\"");
    }
}

} // namespace
