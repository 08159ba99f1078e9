#pragma once
// A named animation: timelines of keys for bones (rotate, translate, scale, shear), for slots (attachment,
// colour) and of events, and its duration (the time of its last key). Applying it at a time poses a
// skeleton: bone values are relative to the setup pose (rotation and translation added, scale multiplied),
// slot values replace what the slot shows. Before a timeline's first key the setup value holds.
#include <optional>
#include <string>
#include <vector>

#include "core/Math.h"
#include "engine/skeleton/TimelineCurve.h"

namespace hearth::engine {

class Skeleton;
struct EventData;

struct BoneKey {
    float time = 0;
    float x = 0, y = 0; // rotate: x is the angle in degrees
    TimelineCurve curve;
};

struct BoneTimeline {
    enum class Kind { Rotate, Translate, Scale, Shear };
    Kind kind = Kind::Rotate;
    int bone = 0;
    std::vector<BoneKey> keys;
};

struct AttachmentKey {
    float time = 0;
    std::optional<std::string> name; // none: the slot shows nothing
};

struct ColorKey {
    float time = 0;
    core::Color color;
    TimelineCurve curve;
};

struct SlotTimelines {
    int slot = 0;
    std::vector<AttachmentKey> attachments;
    std::vector<ColorKey> colors;
};

// A user event keyed at a time, with the values it carries (the event's defaults unless the key sets them).
struct EventKey {
    float time = 0;
    const EventData* data = nullptr;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

class SkeletonClip {
public:
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> bones;
    std::vector<SlotTimelines> slots;
    std::vector<EventKey> events; // by time

    // Poses `skeleton` at `time` seconds (already wrapped into [0, duration] by the caller).
    void apply(Skeleton& skeleton, float time) const;
    // The events with lastTime < time <= to (lastTime < 0 also takes those at 0), in key order.
    void collectEvents(float lastTime, float time, std::vector<const EventKey*>& out) const;
};

} // namespace hearth::engine
