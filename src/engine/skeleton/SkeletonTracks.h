#pragma once
// Plays animations on numbered tracks of one skeleton. setAnimation() replaces what plays on a track at
// once; addAnimation() queues an entry that starts `delay` seconds after the start of the entry queued
// before it (the current one when the queue is empty); a track with nothing playing starts it after its
// delay. update() advances every track (by dt times the state's and the entry's time scale), moves on to a
// queued entry when its time comes and raises the notices: start, event, complete (once per loop), end.
// apply() poses the skeleton, tracks in order (a higher track's timelines win).
//
// There is no crossfading between animations: an entry takes over fully the moment it starts.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton/TrackEntry.h"

namespace hearth::engine {

class Skeleton;
class SkeletonData;

class SkeletonTracks {
public:
    explicit SkeletonTracks(std::shared_ptr<SkeletonData> data);

    // Throws core::Error naming the animation and the skeleton file when the data has no such animation.
    std::shared_ptr<TrackEntry> setAnimation(int track, const std::string& name, bool loop);
    std::shared_ptr<TrackEntry> addAnimation(int track, const std::string& name, bool loop, float delay);
    // What plays on the track now; null when nothing does.
    std::shared_ptr<TrackEntry> getCurrent(int track) const;
    void clearTrack(int track);
    void clearTracks();

    void update(float dt);
    void apply(Skeleton& skeleton);

    float timeScale = 1;
    // Notices for every entry of every track, after the entry's own handlers.
    TrackEntryHandlers handlers;

private:
    const SkeletonClip& find(const std::string& name) const;
    std::shared_ptr<TrackEntry>& track(int index);
    void begin(const std::shared_ptr<TrackEntry>& entry);
    void finish(const std::shared_ptr<TrackEntry>& entry);
    void fireEvents(TrackEntry& entry, float from, float to, std::vector<const EventKey*>& scratch);
    void complete(const std::shared_ptr<TrackEntry>& entry);
    void advance(const std::shared_ptr<TrackEntry>& entry, float delta);

    std::shared_ptr<SkeletonData> data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
    std::vector<const EventKey*> scratch_;
};

} // namespace hearth::engine
