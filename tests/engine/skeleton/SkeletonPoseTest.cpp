// Bone world positions of the test skeleton at chosen times of its animations, against values worked out by
// hand: setup pose, a straight rotation, a stepped move, a Bézier move with a straight scale, a flip.
#include <gtest/gtest.h>

#include "SkeletonTestSupport.h"
#include "engine/skeleton/SkeletonTracks.h"
#include "engine/skeleton/Skeleton.h"

using namespace skeletontest;

namespace {

struct PoseCase {
    const char* animation; // empty: the setup pose
    float time;
    const char* bone;
    float x, y;
    bool flipX = false;
};

const PoseCase kPoses[] = {
    {"", 0, "root", 0, 0},
    {"", 0, "hip", 10, 0},
    {"", 0, "arm", 10, 20},       // 20 along the hip, which points up
    {"", 0, "tip", 10, 40},
    {"wave", 0, "tip", 10, 40},
    {"wave", 0.25f, "hip", 10, 0}, // stepped: the hip holds until 0.5
    {"wave", 0.25f, "tip", 2.3463f, 38.4776f}, // arm at 22.5 degrees: 20 * (cos 112.5, sin 112.5) past the arm
    {"wave", 0.5f, "hip", 20, 0},
    {"wave", 0.5f, "arm", 20, 20},
    {"wave", 0.5f, "tip", 5.8579f, 34.1421f},
    {"wave", 1, "tip", 0, 20},     // arm at 90: pointing left from (20, 20)
    {"ease", 0.25f, "root", 1.5625f, 0}, // 100 * 0.25^3
    {"ease", 0.25f, "hip", 16.5625f, 0}, // x scale 1.5 stretches the hip's 10
    {"ease", 0.5f, "root", 12.5f, 0},
    {"ease", 0.5f, "hip", 32.5f, 0},
    {"ease", 0.5f, "arm", 32.5f, 20},    // the x scale does not stretch the upward arm
    {"", 0, "hip", -10, 0, true},
    {"", 0, "tip", -10, 40, true},
};

TEST(SkeletonPoseTest, BoneWorldPositionsMatchHandComputedValues) {
    auto data = readSkeleton();
    for (const PoseCase& c : kPoses) {
        Skeleton skeleton(data);
        skeleton.flipX = c.flipX;
        SkeletonTracks state(data);
        if (*c.animation) {
            state.setAnimation(0, c.animation, false);
            state.update(c.time);
            state.apply(skeleton);
        }
        skeleton.updateWorldTransform();
        const Bone* b = skeleton.findBone(c.bone);
        ASSERT_NE(b, nullptr) << c.bone;
        EXPECT_NEAR(b->worldX, c.x, 1e-3) << c.animation << " at " << c.time << ": " << c.bone << " x";
        EXPECT_NEAR(b->worldY, c.y, 1e-3) << c.animation << " at " << c.time << ": " << c.bone << " y";
    }
}

TEST(SkeletonPoseTest, RotationTakesTheShortWayAndLoopsWrapTime) {
    auto data = readSkeleton(R"({"skeleton": {"spine": "3.8.99"}, "bones": [{"name": "root"}, {"name": "b", "parent": "root", "x": 10}],
      "animations": {"spin": {"bones": {"root": {"rotate": [{"time": 0, "angle": 350}, {"time": 1, "angle": 10}]}}}}})");
    Skeleton skeleton(data);
    SkeletonTracks state(data);
    state.setAnimation(0, "spin", true);
    state.update(1.5f); // half way through the second loop: 350 -> 370 is at 360
    state.apply(skeleton);
    skeleton.updateWorldTransform();
    EXPECT_NEAR(skeleton.findBone("b")->worldX, 10, 1e-3);
    EXPECT_NEAR(skeleton.findBone("b")->worldY, 0, 1e-3);
    EXPECT_NEAR(skeleton.findBone("root")->worldRotationX(), 0, 1e-3);
}

} // namespace
