/*
 * Charges steady-clock time to one phase at a time. Each change of phase adds the interval just
 * ended to the old phase's total and opens the next at the same clock reading, so no time is lost
 * or counted twice.
 */
#include "engine/object/FramePhases.h"

#include <array>
#include <chrono>

namespace hearth::engine {

namespace {
using Clock = std::chrono::steady_clock;
std::array<Clock::duration, FramePhases::kCount> totals{};
Clock::time_point since;
} // namespace

const char* FramePhases::name(Phase phase) {
    switch (phase) {
    case Outside: return "outside frames";
    case PlatformEvents: return "platform events";
    case NetworkPump: return "network pump";
    case Scripts: return "scripts";
    case Beats: return "beats";
    case UI: return "UI";
    case Tweens: return "tweens";
    case Render: return "render";
    case Engine: return "engine";
    case kCount: break;
    }
    return "?";
}

void FramePhases::start() {
    totals.fill(Clock::duration::zero());
    current_ = Outside;
    since = Clock::now();
    on_ = true;
}

void FramePhases::stop() {
    if (!on_) return;
    // Closes the open interval while the flag is still set; after it drops, enter adds nothing to
    // the totals.
    enter(Outside);
    on_ = false;
}

double FramePhases::seconds(Phase phase) {
    if (phase >= kCount) return 0;
    Clock::duration d = totals[phase];
    // The running phase's open interval is not in its total yet: with 2 s stored and 0.5 s since
    // the last change, this gives 2.5.
    if (on_ && phase == current_) d += Clock::now() - since;
    return std::chrono::duration<double>(d).count();
}

double FramePhases::secondsSinceChange() {
    return on_ ? std::chrono::duration<double>(Clock::now() - since).count() : 0;
}

void FramePhases::enter(Phase phase) {
    if (on_) {
        const Clock::time_point now = Clock::now();
        totals[current_] += now - since;
        since = now;
    }
    current_ = phase;
}

} // namespace hearth::engine
