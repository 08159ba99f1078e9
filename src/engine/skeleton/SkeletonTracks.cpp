/*
 * Keeps one playing entry per track, each with a linked queue of followers. update() splits a step
 * at each handover, and advance() moves one entry and raises its notices; apply() then poses a
 * skeleton from the times reached. Handlers run in the middle of these steps and may change the
 * tracks, so the code checks after them whether its entry is still the current one.
 */
#include "engine/skeleton/SkeletonTracks.h"

#include <cmath>

#include "core/Error.h"
#include "engine/skeleton/Skeleton.h"

namespace hearth::engine {

SkeletonTracks::SkeletonTracks(std::shared_ptr<SkeletonData> data) : data_(std::move(data)) {
    if (!data_) throw core::Error("an animation state needs skeleton data");
}

const SkeletonClip& SkeletonTracks::find(const std::string& name) const {
    const SkeletonClip* a = data_->findAnimation(name);
    if (!a) throw core::Error("skeleton " + data_->fileName + " has no animation \"" + name + "\"");
    return *a;
}

// Grows the list on demand: asking for track 3 of an empty state makes four, the first three null.
// A later growth can move the elements, so the returned reference mustn't be kept across a handler
// call.
std::shared_ptr<TrackEntry>& SkeletonTracks::track(int index) {
    if (index < 0 || index > 64) throw core::Error("animation track " + std::to_string(index) + " is out of range (0 to 64)");
    if (tracks_.size() <= static_cast<std::size_t>(index)) tracks_.resize(static_cast<std::size_t>(index) + 1);
    return tracks_[static_cast<std::size_t>(index)];
}

std::shared_ptr<TrackEntry> SkeletonTracks::getCurrent(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < tracks_.size() ? tracks_[static_cast<std::size_t>(index)] : nullptr;
}

std::shared_ptr<TrackEntry> SkeletonTracks::setAnimation(int index, const std::string& name, bool loop) {
    const SkeletonClip& a = find(name);
    auto entry = std::make_shared<TrackEntry>();
    entry->animation = &a;
    entry->trackIndex = index;
    entry->loop = loop;
    std::shared_ptr<TrackEntry> old = track(index);
    // The new entry is in place before the old one's end notice, so a handler that asks for the
    // current entry sees the new one. If that handler sets yet another animation, the check below
    // skips the start notice of the one just replaced.
    track(index) = entry;
    if (old) finish(old); // what was queued after it goes with it
    if (track(index) == entry) begin(entry);
    return entry;
}

std::shared_ptr<TrackEntry> SkeletonTracks::addAnimation(int index, const std::string& name, bool loop, float delay) {
    const SkeletonClip& a = find(name);
    auto entry = std::make_shared<TrackEntry>();
    entry->animation = &a;
    entry->trackIndex = index;
    entry->loop = loop;
    entry->delay = std::max(delay, 0.0f);
    std::shared_ptr<TrackEntry>& current = track(index);
    if (!current) {
        // Nothing plays: it starts once its delay has passed.
        entry->trackTime = -entry->delay;
        current = entry;
        begin(entry);
        return entry;
    }
    // Goes to the end of the queue, so its delay counts from the start of the entry before it.
    TrackEntry* last = current.get();
    while (last->next) last = last->next.get();
    last->next = entry;
    return entry;
}

void SkeletonTracks::clearTrack(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= tracks_.size()) return;
    // The track is emptied before the end notice, so an animation the handler starts there stays.
    // The list itself never shrinks, which keeps the index in update() valid.
    std::shared_ptr<TrackEntry> old = std::move(tracks_[static_cast<std::size_t>(index)]);
    tracks_[static_cast<std::size_t>(index)] = nullptr;
    if (old) finish(old);
}

void SkeletonTracks::clearTracks() {
    for (std::size_t i = 0; i < tracks_.size(); ++i) clearTrack(static_cast<int>(i));
}

void SkeletonTracks::begin(const std::shared_ptr<TrackEntry>& entry) {
    // Loops over a copy, as the other notices do, so a handler can add or remove handlers without
    // upsetting the loop.
    for (auto& h : std::vector(entry->handlers.start)) h(*entry);
    for (auto& h : std::vector(handlers.start)) h(*entry);
}

void SkeletonTracks::finish(const std::shared_ptr<TrackEntry>& entry) {
    for (auto& h : std::vector(entry->handlers.end)) h(*entry);
    for (auto& h : std::vector(handlers.end)) h(*entry);
    // Cuts off the queue. In update() the follower is already held by the track, so it lives on.
    entry->next = nullptr;
}

void SkeletonTracks::fireEvents(TrackEntry& entry, float from, float to, std::vector<const EventKey*>& scratch) {
    scratch.clear();
    entry.animation->collectEvents(from, to, scratch);
    for (const EventKey* e : scratch) {
        for (auto& h : std::vector(entry.handlers.event)) h(entry, *e);
        for (auto& h : std::vector(handlers.event)) h(entry, *e);
    }
}

void SkeletonTracks::complete(const std::shared_ptr<TrackEntry>& entry) {
    for (auto& h : std::vector(entry->handlers.complete)) h(*entry);
    for (auto& h : std::vector(handlers.complete)) h(*entry);
}

// Moves an entry by `delta` seconds of its own time and raises the events and completions passed
// on the way. It stops as soon as a handler has replaced the entry.
void SkeletonTracks::advance(const std::shared_ptr<TrackEntry>& entry, float delta) {
    const float before = entry->trackTime;
    entry->trackTime += delta;
    if (entry->trackTime < 0) return; // still waiting out its delay
    const float d = entry->duration();
    // A negative lastTime marks an entry that hasn't played yet; its range then starts at -1, so
    // that events at time 0 are included.
    const bool first = entry->lastTime < 0;
    const float to = entry->trackTime;
    entry->lastTime = 0;
    auto stillCurrent = [&] { return getCurrent(entry->trackIndex) == entry; };
    if (!entry->loop || d <= 0) {
        // Events up to the end, then one completion when the end is reached (every step for an empty loop).
        const float from = first ? -1 : before;
        if (from < d || first) fireEvents(*entry, from, std::min(to, d), scratch_);
        // Completes only in the step that crosses the end: with a length of 1, going from 0.9 to
        // 1.1 completes, and the next step starts past the end and doesn't.
        if (stillCurrent() && ((from < d && to >= d) || (d <= 0 && entry->loop))) complete(entry);
        return;
    }
    // A looping animation: each loop the step crosses fires its events, then its completion.
    const long k0 = first ? 0 : static_cast<long>(std::floor(before / d));
    const long k1 = static_cast<long>(std::floor(to / d));
    for (long k = k0; k <= k1; ++k) {
        const float start = static_cast<float>(k) * d;
        const float from = k == k0 && !first ? before - start : -1; // -1: the loop's start counts
        const float until = k == k1 ? to - start : d;
        fireEvents(*entry, from, until, scratch_);
        if (!stillCurrent()) return;
        if (k < k1) {
            complete(entry);
            if (!stillCurrent()) return;
        }
    }
}

void SkeletonTracks::update(float dt) {
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        std::shared_ptr<TrackEntry> entry = tracks_[i];
        if (!entry) continue;
        float seconds = dt * timeScale; // real seconds on this track still to play
        for (int hops = 0; entry && hops < 64; ++hops) {
            std::shared_ptr<TrackEntry> next = entry->next;
            const float rate = entry->timeScale;
            // A rate of 0 never reaches the follower, and testing it here also guards the division
            // below. At rate 2, time 0.9, delay 1 and 0.1 seconds left, 0.05 seconds bring the
            // entry to 1 and the other 0.05 go to the follower.
            if (next && rate > 0 && entry->trackTime + seconds * rate >= next->delay) {
                // The queued entry's time comes within this step: play up to it, then hand over the rest.
                const float used = std::max(0.0f, (next->delay - entry->trackTime) / rate);
                advance(entry, used * rate);
                // Each notice may have changed the track, so each is followed by a check; if it
                // did, the rest of the step is dropped for this track.
                if (tracks_[i] != entry) break;
                seconds -= used;
                tracks_[i] = next;
                finish(entry);
                if (tracks_[i] != next) break;
                begin(next);
                if (tracks_[i] != next) break;
                entry = next;
                continue;
            }
            advance(entry, seconds * rate);
            break;
        }
    }
}

// Goes from the lowest track up, so later ones write over earlier ones. Entries still waiting out
// their delay are skipped.
void SkeletonTracks::apply(Skeleton& skeleton) {
    for (const auto& entry : tracks_)
        if (entry && entry->trackTime >= 0) entry->animation->apply(skeleton, entry->animationTime());
}

} // namespace hearth::engine
