#pragma once
// One animation played on a track of an animation state: which animation, whether it loops, how far it
// has played, its own speed, and (while queued) how long after the start of the entry before it it begins.
// Handlers subscribed here hear this entry's start, each completion (the end of every loop of a looping
// animation, the one end of a non-looping one), its end (replaced or done with) and its user events.
#include <functional>
#include <memory>
#include <vector>

#include "core/Object.h"

namespace hearth::engine {

class SkeletonClip;
struct EventKey;
class TrackEntry;

struct TrackEntryHandlers {
    std::vector<std::function<void(TrackEntry&)>> start, complete, end;
    std::vector<std::function<void(TrackEntry&, const EventKey&)>> event;
};

class TrackEntry : public core::Object {
public:
    const SkeletonClip* animation = nullptr;
    int trackIndex = 0;
    bool loop = false;
    float delay = 0;       // seconds after the previous entry started (queued entries)
    float trackTime = 0;   // seconds played, scaled by timeScale
    float timeScale = 1;
    float lastTime = -1;   // the animation time events were fired up to; -1 before the first apply
    std::shared_ptr<TrackEntry> next; // the entry queued after this one

    TrackEntryHandlers handlers;

    float duration() const;
    // trackTime wrapped into the animation (looping) or held at its end.
    float animationTime() const;
    // Whole loops played so far.
    int loopsDone() const;
};

} // namespace hearth::engine
