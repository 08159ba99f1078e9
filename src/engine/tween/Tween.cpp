#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "core/Log.h"

namespace hearth::engine {

namespace {
// Frame times and durations arrive as floats and sums of doubles; a run that ends within this much of a
// boundary counts as having reached it, so ten frames of 0.1 s finish a 1 s tween.
constexpr double kSlack = 1e-6;
} // namespace

Tween& Tween::setEase(Ease ease, float overshoot, float period) {
    ease_ = ease;
    overshoot_ = overshoot;
    period_ = period;
    return *this;
}

Tween& Tween::setDelay(float seconds) {
    delay_ = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
    loops_ = loops < 0 ? kEndless : std::max(1, loops);
    loopType_ = type;
    return *this;
}

Tween& Tween::setAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return *this;
}

Tween& Tween::setUpdate(bool ignoreTimeScale) {
    ignoreTimeScale_ = ignoreTimeScale;
    return *this;
}

Tween& Tween::setTarget(core::Object* target) {
    target_ = core::Weak<core::Object>(target);
    hasTarget_ = target != nullptr;
    return *this;
}

Tween& Tween::onStart(Callback fn) { onStart_ = std::move(fn); return *this; }
Tween& Tween::onUpdate(Callback fn) { onUpdate_ = std::move(fn); return *this; }
Tween& Tween::onStepComplete(Callback fn) { onStepComplete_ = std::move(fn); return *this; }
Tween& Tween::onComplete(Callback fn) { onComplete_ = std::move(fn); return *this; }
Tween& Tween::onKill(Callback fn) { onKill_ = std::move(fn); return *this; }
Tween& Tween::onPause(Callback fn) { onPause_ = std::move(fn); return *this; }
Tween& Tween::onPlay(Callback fn) { onPlay_ = std::move(fn); return *this; }
Tween& Tween::onRewind(Callback fn) { onRewind_ = std::move(fn); return *this; }

double Tween::span() const {
    if (loops_ < 0) return std::numeric_limits<double>::infinity();
    return duration_ * loops_;
}

void Tween::fire(const Callback& fn, const char* kind) {
    if (!fn) return;
    // A copy: the callback may replace itself or kill the tween (which drops the callbacks) while it runs.
    const Callback call = fn;
    try {
        call();
    } catch (const std::exception& e) {
        core::Log::error(std::string("tween ") + kind + " callback failed: " + e.what());
    } catch (...) {
        core::Log::error(std::string("tween ") + kind + " callback failed: unknown exception");
    }
}

bool Tween::reachTarget() {
    if (!hasTarget_ || target_.get()) return true;
    kill();
    return false;
}

void Tween::play() {
    if (killed_ || parent_ || complete_ || playing_) return;
    playing_ = true;
    if (started_) fire(onPlay_, "play");
}

void Tween::pause() {
    if (killed_ || parent_ || !playing_) return;
    playing_ = false;
    fire(onPause_, "pause");
}

void Tween::complete() {
    if (killed_ || parent_ || loops_ < 0) return;
    if (!complete_) goTo(delay_ + span());
    finishTopLevel();
}

void Tween::rewind() {
    if (killed_ || parent_) return;
    moveBack(0);
    if (killed_) return;
    playing_ = false;
    fire(onRewind_, "rewind");
}

void Tween::restart() {
    if (killed_ || parent_) return;
    moveBack(0);
    if (killed_) return;
    playing_ = true;
}

void Tween::kill(bool completeFirst) {
    if (killed_) return;
    if (completeFirst && !complete_ && !parent_) {
        complete();
        if (killed_) return;
    }
    killed_ = true;
    playing_ = false;
    fire(onKill_, "kill");
    killed();
    onStart_ = onUpdate_ = onStepComplete_ = onComplete_ = onKill_ = onPause_ = onPlay_ = onRewind_ = nullptr;
}

void Tween::drop() {
    if (killed_) return;
    dropping_ = true;
    onStart_ = onUpdate_ = onStepComplete_ = onComplete_ = onKill_ = onPause_ = onPlay_ = onRewind_ = nullptr;
    kill();
}

void Tween::advance(double scaledSeconds, double unscaledSeconds) {
    if (killed_ || !playing_ || parent_) return;
    goTo(elapsed_ + (ignoreTimeScale_ ? unscaledSeconds : scaledSeconds));
    if (complete_) finishTopLevel();
}

void Tween::finishTopLevel() {
    if (killed_ || parent_ || !complete_) return;
    if (autoKill_) {
        kill();
    } else if (playing_) {
        // A tween that stays after completing rests paused, and says so.
        playing_ = false;
        fire(onPause_, "pause");
    }
}

void Tween::render(std::int64_t cycle, double position) {
    if (!reachTarget()) return;
    float f = duration_ > 0 ? static_cast<float>(position / duration_) : 1.0f;
    if (loopType_ == LoopType::Yoyo && cycle % 2 == 1) f = 1 - f;
    apply(cycle, Easing::evaluate(ease_, f, overshoot_, period_));
}

void Tween::moveBack(double seconds) {
    elapsed_ = std::max(0.0, seconds);
    complete_ = false;
    const double e = elapsed_ - delay_;
    if (e <= 0 || duration_ <= 0) {
        cycle_ = 0;
        if (startedUp_) render(0, 0);
        started_ = false;
        rewound();
        return;
    }
    cycle_ = static_cast<std::int64_t>(std::floor(e / duration_));
    if (loops_ > 0) cycle_ = std::min<std::int64_t>(cycle_, loops_ - 1);
    render(cycle_, std::max(0.0, e - static_cast<double>(cycle_) * duration_));
}

void Tween::goTo(double seconds) {
    if (killed_) return;
    seconds = std::max(0.0, seconds);
    if (seconds < elapsed_) {
        moveBack(seconds);
        return;
    }
    elapsed_ = seconds;
    if (complete_) return;
    if (!started_) {
        if (seconds + kSlack < delay_) return;
        started_ = true;
        if (!startedUp_) {
            startedUp_ = true;
            if (!reachTarget()) return;
            startup();
        }
        fire(onStart_, "start");
        if (killed_) return;
        fire(onPlay_, "play");
        if (killed_) return;
    }
    const double e = std::max(0.0, seconds - delay_);

    if (duration_ <= 0) {
        // Nothing to run through: it completes at its first update, however many loops it was given.
        render(0, 0);
        if (killed_) return;
        fire(onUpdate_, "update");
        if (killed_) return;
        complete_ = true;
        fire(onStepComplete_, "step complete");
        if (killed_) return;
        fire(onComplete_, "complete");
        return;
    }

    bool done = false;
    std::int64_t c;
    double p;
    if (loops_ > 0 && e + kSlack >= duration_ * loops_) {
        c = loops_ - 1;
        p = duration_;
        done = true;
    } else {
        c = static_cast<std::int64_t>(std::floor((e + kSlack) / duration_));
        p = std::max(0.0, e - static_cast<double>(c) * duration_);
    }
    if (c - cycle_ > kMaxLoopEndsPerUpdate) {
        cycle_ = c - kMaxLoopEndsPerUpdate;
        beginCycle(cycle_);
    }
    while (cycle_ < c) {
        render(cycle_, duration_);
        if (killed_) return;
        ++cycle_;
        fire(onStepComplete_, "step complete");
        if (killed_) return;
        beginCycle(cycle_);
    }
    render(c, p);
    if (killed_) return;
    fire(onUpdate_, "update");
    if (killed_ || !done || complete_) return;
    complete_ = true;
    fire(onStepComplete_, "step complete");
    if (killed_) return;
    fire(onComplete_, "complete");
}

} // namespace hearth::engine
