/*
 * Samples an animation at a given time and writes the result into a skeleton's local bone values
 * and slots. For each timeline it finds the key in force, blends towards the next one through the
 * key's curve, and combines the outcome with the setup pose. World transforms are not touched, so
 * the skeleton needs updateWorldTransform() afterwards. Events are gathered separately, by the
 * time interval that was played.
 */
#include "engine/skeleton/SkeletonClip.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/Skeleton.h"

namespace hearth::engine {

namespace {

// The last key at or before `time` (keys sorted by time); -1 before the first.
template <class Key> int keyAt(const std::vector<Key>& keys, float time) {
    // upper_bound finds the first key later than the time, and the one before it is in force. With
    // keys at 0, 1 and 2, time 1 gives index 1; of several keys at the same time the last wins.
    const auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    return static_cast<int>(it - keys.begin()) - 1;
}

// The shortest way round from one angle to the next.
float turn(float from, float to) {
    float d = to - from;
    // Wraps the difference into -180 (included) to 180 (excluded). From 350 to 10, d is -340, the
    // floor gives -1, and the result is 20 instead of a long turn back. An exact half turn comes
    // out as -180.
    d -= std::floor((d + 180) / 360) * 360;
    return d;
}

struct Pair {
    float x, y;
};

// Needs at least one key and a time not before the first; otherwise the index is -1 and the key
// access is out of range. From the last key on, its value is held.
Pair boneValue(const BoneTimeline& tl, float time) {
    const int i = keyAt(tl.keys, time);
    const BoneKey& k = tl.keys[static_cast<std::size_t>(i)];
    if (static_cast<std::size_t>(i) + 1 >= tl.keys.size()) return {k.x, k.y};
    const BoneKey& n = tl.keys[static_cast<std::size_t>(i) + 1];
    const float span = n.time - k.time;
    // The curve receives the elapsed fraction between the keys: with keys at 1 and 3, time 1.5
    // gives 0.25.
    const float p = k.curve.apply(span > 0 ? (time - k.time) / span : 1);
    if (tl.kind == BoneTimeline::Kind::Rotate) return {k.x + turn(k.x, n.x) * p, 0};
    return {k.x + (n.x - k.x) * p, k.y + (n.y - k.y) * p};
}

} // namespace

void SkeletonClip::apply(Skeleton& skeleton, float time) const {
    std::vector<Bone>& posed = skeleton.bones();
    for (const BoneTimeline& tl : bones) {
        if (tl.keys.empty()) continue;
        Bone& bone = posed[static_cast<std::size_t>(tl.bone)];
        const BoneData& setup = *bone.data;
        const bool before = time < tl.keys.front().time;
        // The empty pair is zero, the neutral value where keys are added to the setup pose.
        const Pair v = before ? Pair{} : boneValue(tl, time);
        switch (tl.kind) {
        case BoneTimeline::Kind::Rotate:
            bone.rotation = setup.rotation + (before ? 0 : v.x);
            break;
        case BoneTimeline::Kind::Translate:
            bone.x = setup.x + v.x;
            bone.y = setup.y + v.y;
            break;
        case BoneTimeline::Kind::Scale:
            // Scale is multiplied, so its neutral value is 1: a zero from the empty pair would
            // collapse the bone before its first key. A setup scale of 2 with a key value of 1.5
            // gives 3.
            bone.scaleX = setup.scaleX * (before ? 1 : v.x);
            bone.scaleY = setup.scaleY * (before ? 1 : v.y);
            break;
        case BoneTimeline::Kind::Shear:
            bone.shearX = setup.shearX + v.x;
            bone.shearY = setup.shearY + v.y;
            break;
        }
    }
    std::vector<Slot>& posedSlots = skeleton.slots();
    for (const SlotTimelines& tl : slots) {
        Slot& slot = posedSlots[static_cast<std::size_t>(tl.slot)];
        if (!tl.attachments.empty()) {
            const int i = keyAt(tl.attachments, time);
            const std::optional<std::string>& name = i < 0 ? slot.data->attachmentName : tl.attachments[static_cast<std::size_t>(i)].name;
            // A key naming what the current skin lacks shows nothing, as the editor does.
            if (name != slot.attachmentName || (name && !slot.attachment)) {
                slot.attachmentName = name;
                slot.attachment = name ? skeleton.getAttachment(tl.slot, *name) : nullptr;
            }
        }
        if (!tl.colors.empty()) {
            const int i = keyAt(tl.colors, time);
            // Colour is the last step of the loop body, so continue skips nothing else; a step
            // added below would be missed on these paths.
            if (i < 0) {
                slot.color = slot.data->color;
                continue;
            }
            const ColorKey& k = tl.colors[static_cast<std::size_t>(i)];
            if (static_cast<std::size_t>(i) + 1 >= tl.colors.size()) {
                slot.color = k.color;
                continue;
            }
            const ColorKey& n = tl.colors[static_cast<std::size_t>(i) + 1];
            const float span = n.time - k.time;
            const float p = k.curve.apply(span > 0 ? (time - k.time) / span : 1);
            slot.color = {k.color.r + (n.color.r - k.color.r) * p, k.color.g + (n.color.g - k.color.g) * p,
                          k.color.b + (n.color.b - k.color.b) * p, k.color.a + (n.color.a - k.color.a) * p};
        }
    }
}

void SkeletonClip::collectEvents(float lastTime, float time, std::vector<const EventKey*>& out) const {
    for (const EventKey& e : events) {
        // Stopping here relies on the events being sorted by time.
        if (e.time > time) break;
        if (e.time > lastTime || (lastTime < 0 && e.time >= 0)) out.push_back(&e);
    }
}

} // namespace hearth::engine
