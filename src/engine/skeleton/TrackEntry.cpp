/*
 * Turns an entry's played time into a position within its animation and a count of finished loops,
 * and registers the entry's readable state with the type registry.
 */
#include "engine/skeleton/TrackEntry.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/SkeletonClip.h"

namespace hearth::engine {

float TrackEntry::duration() const { return animation ? animation->duration : 0; }

float TrackEntry::animationTime() const {
    const float d = duration();
    const float t = std::max(trackTime, 0.0f);
    // No animation or a zero length gives 0, which also keeps fmod from dividing by zero.
    if (d <= 0) return 0;
    if (!loop) return std::min(t, d);
    // With a duration of 2, a trackTime of 5 gives 1.
    const float wrapped = std::fmod(t, d);
    // The last frame of a loop shows its end, not its start again.
    return wrapped == 0 && t > 0 ? d : wrapped;
}

int TrackEntry::loopsDone() const {
    const float d = duration();
    if (trackTime < 0) return 0;
    // Having no length to divide by, a looping entry reports no loops, while a non-looping one
    // counts as done at once.
    if (d <= 0) return loop ? 0 : 1;
    return loop ? static_cast<int>(std::floor(trackTime / d)) : (trackTime >= d ? 1 : 0);
}

} // namespace hearth::engine

#include "core/ClassBuilder.h"

namespace hearth::engine {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<TrackEntry>(r, "TrackEntry", "Engine")
        .property("animationName", +[](TrackEntry& e) { return e.animation ? e.animation->name : std::string(); })
        .property("duration", &TrackEntry::duration)
        .field("trackIndex", &TrackEntry::trackIndex)
        .field("loop", &TrackEntry::loop)
        .field("timeScale", &TrackEntry::timeScale)
        .field("trackTime", &TrackEntry::trackTime)
        .field("delay", &TrackEntry::delay);
});

} // namespace hearth::engine
