// The animation state: queued entries start after their delays, completion is raised once per loop (once
// for a non-looping animation), user events reach both the entry's and the state's handlers with their
// values, a new animation replaces the queue, time scales multiply.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkeletonTestSupport.h"
#include "core/Error.h"
#include "engine/skeleton/SkeletonTracks.h"
#include "engine/skeleton/Skeleton.h"

using namespace skeletontest;

namespace {

// Name of the animation current on track 0, or "-" when the track is empty.
std::string playing(const SkeletonTracks& state) {
    auto e = state.getCurrent(0);
    return e ? e->animation->name : "-";
}

TEST(SkeletonTracksTest, QueuedEntriesStartAfterTheirDelaysFromThePreviousEntrysStart) {
    auto data = readSkeleton();
    SkeletonTracks state(data);
    std::vector<std::string> log;
    // The handlers go in before the first setAnimation so that the start of "short" is logged as
    // well.
    state.handlers.start.push_back([&](TrackEntry& e) { log.push_back("start " + e.animation->name); });
    state.handlers.end.push_back([&](TrackEntry& e) { log.push_back("end " + e.animation->name); });
    state.setAnimation(0, "short", false);
    // Both queued with the current animation's duration: the second starts that long after the first.
    state.addAnimation(0, "long", false, 0.5f);
    state.addAnimation(0, "wave", true, 0.5f);
    struct Step {
        float dt;
        const char* now;
        float trackTime;
    };
    // "long" is due at 0.5 s and "wave" 0.5 s after that, at 1.0 s, although "long" lasts 2 s. The
    // fourth step goes from 0.75 to 1.25 s, so "wave" takes over the 0.25 s beyond its start. The
    // last step shows that trackTime keeps growing on a looping entry instead of wrapping at 1 s.
    const Step steps[] = {{0.25f, "short", 0.25f}, {0.25f, "long", 0}, {0.25f, "long", 0.25f}, {0.5f, "wave", 0.25f}, {5, "wave", 5.25f}};
    for (const Step& s : steps) {
        state.update(s.dt);
        EXPECT_EQ(playing(state), s.now);
        EXPECT_NEAR(state.getCurrent(0)->trackTime, s.trackTime, 1e-5) << s.now;
    }
    // The old entry's end is raised before the new one's start. "wave" is still playing, so it has
    // no end.
    EXPECT_EQ(log, (std::vector<std::string>{"start short", "end short", "start long", "end long", "start wave"}));
}

TEST(SkeletonTracksTest, AnEntryQueuedOnAnEmptyTrackWaitsOutItsDelay) {
    auto data = readSkeleton();
    SkeletonTracks state(data);
    auto e = state.addAnimation(0, "wave", false, 0.5f);
    Skeleton skeleton(data);
    state.update(0.25f);
    state.apply(skeleton);
    skeleton.updateWorldTransform();
    // The waiting entry is already the track's current one, though it does not pose the skeleton
    // yet.
    EXPECT_EQ(state.getCurrent(0), e);
    EXPECT_NEAR(skeleton.findBone("tip")->worldX, 10, 1e-4) << "not posed while waiting";
    state.update(0.5f); // 0.25 s into "wave"
    state.apply(skeleton);
    skeleton.updateWorldTransform();
    // At 0.25 s the arm has turned 22.5 degrees on top of the hip's 90, so the tip is at 10 + 20 *
    // cos 112.5 = 2.3463.
    EXPECT_NEAR(skeleton.findBone("tip")->worldX, 2.3463f, 1e-3);
}

TEST(SkeletonTracksTest, CompletionOncePerLoopAndEventsWithTheirValues) {
    auto data = readSkeleton();
    SkeletonTracks state(data);
    std::vector<std::string> heard;
    auto e = state.setAnimation(0, "wave", true);
    e->handlers.complete.push_back([&](TrackEntry&) { heard.push_back("complete"); });
    // Events are raised by update alone; no skeleton is posed in this test. The key's own int 9
    // replaces the 7 of the event's definition, while the string "left" comes from that
    // definition.
    state.handlers.event.push_back([&](TrackEntry&, const EventKey& k) {
        heard.push_back(k.data->name + " " + std::to_string(k.intValue) + " " + k.stringValue);
    });
    for (int i = 0; i < 12; ++i) state.update(0.25f); // three loops exactly
    // Completion comes before the next loop's "begin". The twelfth step lands exactly on 3 s,
    // which already opens the fourth loop, hence the final "begin" with nothing after it.
    const std::vector<std::string> want = {"begin 0 ",  "step 9 left", "complete", "begin 0 ", "step 9 left", "complete",
                                           "begin 0 ", "step 9 left", "complete", "begin 0 "};
    EXPECT_EQ(heard, want);

    heard.clear();
    // The state's event handler stays in place for the new entry, but the completion handler
    // belonged to the old entry and has to be added again.
    auto once = state.setAnimation(0, "wave", false);
    once->handlers.complete.push_back([&](TrackEntry&) { heard.push_back("complete"); });
    state.update(3); // one big step past the end: events up to the end, one completion
    state.update(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"begin 0 ", "step 9 left", "complete"}));
}

TEST(SkeletonTracksTest, SettingAnAnimationDropsTheQueueAndTimeScalesMultiply) {
    auto data = readSkeleton();
    SkeletonTracks state(data);
    state.setAnimation(0, "short", false);
    state.addAnimation(0, "long", false, 0.5f);
    state.setAnimation(0, "wave", true);
    state.update(1.25f);
    // Had the queue survived, "long" would have been due at 0.5 s.
    EXPECT_EQ(playing(state), "wave");
    state.timeScale = 2;
    state.getCurrent(0)->timeScale = 0.5f;
    state.update(1);
    // The step counts 1 * 2 * 0.5 = 1 s, added to the 1.25 s already played.
    EXPECT_NEAR(state.getCurrent(0)->trackTime, 2.25f, 1e-5);
    EXPECT_THROW(state.setAnimation(0, "fly", false), core::Error);
    EXPECT_EQ(playing(state), "wave") << "an unknown name changes nothing";
    state.clearTrack(0);
    EXPECT_EQ(state.getCurrent(0), nullptr);
}

TEST(SkeletonTracksTest, AHandlerMayReplaceTheAnimationThatCompleted) {
    auto data = readSkeleton();
    SkeletonTracks state(data);
    auto e = state.setAnimation(0, "short", false);
    // The handler calls setAnimation from inside update, so update must cope with its current
    // entry being replaced while it runs.
    e->handlers.complete.push_back([&](TrackEntry&) { state.setAnimation(0, "long", true); });
    state.update(0.75f);
    EXPECT_EQ(playing(state), "long");
    state.update(0.25f);
    // "short" ended 0.25 s before that update did, but "long" does not receive the remainder: it
    // stands at just the 0.25 s of the second update. A queued entry, by contrast, does take over
    // such time.
    EXPECT_NEAR(state.getCurrent(0)->trackTime, 0.25f, 1e-5);
}

} // namespace
