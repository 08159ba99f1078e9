/*
 * Keeps a tween's clock and turns it into shown values and callbacks. advance() adds a frame's
 * seconds; goTo() carries the clock forward through delay, start, loop ends and completion, and
 * hands any step back to moveBack(). Both show a position through render(), which eases it and
 * calls the subclass's apply(). A sequence calls goTo() on its children directly, while the public
 * controls ignore a tween that has a parent. Callbacks may kill the tween, so killed_ is tested
 * again before work continues after one.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "core/Callable.h"
#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "core/Log.h"

namespace hearth::engine {

Tween& Tween::setEase(Ease ease, float overshoot, float period) {
    ease_ = ease;
    overshoot_ = overshoot;
    period_ = period;
    return *this;
}

Tween& Tween::setDelay(float seconds) {
    // Written as a comparison so that NaN, like a negative delay, becomes 0.
    delay_ = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::setLoops(int loops, LoopType type) {
    // Any negative count means endless, and 0 still plays once.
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
    // Remembered apart from the weak reference, which reads as null both when no target was given
    // and when the target has been destroyed.
    hasTarget_ = target != nullptr;
    return *this;
}

Tween& Tween::onStart(Callback fn) { callbacks().start = std::move(fn); return *this; }
Tween& Tween::onUpdate(Callback fn) { callbacks().update = std::move(fn); return *this; }
Tween& Tween::onStepComplete(Callback fn) { callbacks().stepComplete = std::move(fn); return *this; }
Tween& Tween::onComplete(Callback fn) { callbacks().complete = std::move(fn); return *this; }
Tween& Tween::onKill(Callback fn) { callbacks().kill = std::move(fn); return *this; }
Tween& Tween::onPause(Callback fn) { callbacks().pause = std::move(fn); return *this; }
Tween& Tween::onPlay(Callback fn) { callbacks().play = std::move(fn); return *this; }
Tween& Tween::onRewind(Callback fn) { callbacks().rewind = std::move(fn); return *this; }

// All loops without the delay: a duration of 2 with 3 loops gives 6. Callers that need a place on
// the clock add delay_ themselves.
double Tween::span() const {
    if (loops_ < 0) return std::numeric_limits<double>::infinity();
    return duration_ * loops_;
}

// Made at the first registration, so a tween without callbacks carries just an empty pointer.
Tween::Callbacks& Tween::callbacks() {
    if (!callbacks_) callbacks_ = std::make_unique<Callbacks>();
    return *callbacks_;
}

void Tween::fire(Callback Callbacks::*which, const char* kind) {
    if (!callbacks_ || !(callbacks_.get()->*which)) return;
    // A copy: the callback may replace itself or kill the tween (which drops the callbacks) while it runs.
    const Callback call = callbacks_.get()->*which;
    run(call, kind);
}

// Exceptions are logged and go no further, so a failing callback does not stop the tween or
// whoever is updating it.
void Tween::run(const Callback& call, const char* kind) {
    if (!call) return;
    try {
        call();
    } catch (const std::exception& e) {
        core::Log::error(std::string("tween ") + kind + " callback failed: " + e.what());
    } catch (...) {
        core::Log::error(std::string("tween ") + kind + " callback failed: unknown exception");
    }
}

void Tween::play() {
    if (killed_ || parent_ || complete_ || playing_) return;
    playing_ = true;
    // Before the start, goTo() announces play itself right after the start callback; firing here
    // as well would report it twice.
    if (started_) fire(&Callbacks::play, "play");
}

void Tween::pause() {
    if (killed_ || parent_ || !playing_) return;
    playing_ = false;
    fire(&Callbacks::pause, "pause");
}

// An endless tween has no end to go to, so the call does nothing. For one already complete only
// the finishing is repeated, which kills it if autoKill_ has been set since.
void Tween::complete() {
    if (killed_ || parent_ || loops_ < 0) return;
    if (!complete_) goTo(delay_ + span());
    finishTopLevel();
}

// Unlike restart(), this leaves the tween paused and tells the rewind callback. After either, the
// start callback fires again on the next run, but startup() does not, so the start values taken
// the first time are kept.
void Tween::rewind() {
    if (killed_ || parent_) return;
    moveBack(0);
    if (killed_) return;
    playing_ = false;
    fire(&Callbacks::rewind, "rewind");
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
        // With autoKill_ set, complete() has already killed the tween, and going on would fire the
        // kill callback a second time.
        complete();
        if (killed_) return;
    }
    // Set before the callback runs, so a kill() from inside it returns at once. The callbacks go
    // last, releasing what they captured.
    killed_ = true;
    playing_ = false;
    fire(&Callbacks::kill, "kill");
    killed();
    callbacks_.reset();
}

[[gnu::always_inline]] inline void Tween::render(std::int64_t cycle, double position) {
    if (!reachTarget()) return;
    // A tween without duration counts as being at its end.
    float f = duration_ > 0 ? static_cast<float>(position * invDuration_) : 1.0f;
    // Mirrored before easing, so the way back retraces the same curve: a quarter into an odd run,
    // quad-in eases 0.75 and shows 0.5625.
    if (loopType_ == LoopType::Yoyo && cycle % 2 == 1) f = 1 - f;
    apply(cycle, Easing::evaluate(ease_, f, overshoot_, period_));
}

// Kills without telling anyone: the callbacks go first, so none can fire, and dropping_ lets a
// sequence drop its children the same way.
void Tween::drop() {
    if (killed_) return;
    dropping_ = true;
    callbacks_.reset();
    kill();
}

// A frame that stays inside the current run is tried first, as the cheap common case; the rest
// take goTo() with its delay, loop ends and callbacks.
void Tween::advance(double scaledSeconds, double unscaledSeconds) {
    if (stepWithinRun(scaledSeconds, unscaledSeconds, [this] { return reachTarget(); },
                      [this](std::int64_t cycle, float eased) { apply(cycle, eased); }))
        return;
    goTo(elapsed_ + (ignoreTimeScale_ ? unscaledSeconds : scaledSeconds));
    // Done here and not in goTo(), because a sequence moves its children with goTo() and needs
    // them alive after their end to rewind or replay them.
    if (complete_) finishTopLevel();
}

void Tween::finishTopLevel() {
    // complete_ is tested again because a complete callback may have rewound or restarted the
    // tween, which must then live on.
    if (killed_ || parent_ || !complete_) return;
    if (autoKill_) {
        kill();
    } else if (playing_) {
        // A tween that stays after completing rests paused, and says so.
        playing_ = false;
        fire(&Callbacks::pause, "pause");
    }
}


// Sets the clock back without firing step or complete callbacks. Reaching the delay or the very
// start clears started_, so the start is announced again; the start value is shown only if
// startup() has run, as there is none before.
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
    // The exact end belongs to the last run: with a duration of 2 and 3 loops, e = 6 floors to 3,
    // is capped to 2 and leaves position 2.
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
    // The clock has still been moved, so that a later, smaller time is recognised as going back.
    if (complete_) return;
    if (!started_) {
        // kSlack lets a time that rounding left a hair short of the delay count as having reached
        // it.
        if (seconds + kSlack < delay_) return;
        started_ = true;
        // Runs once, when the delay is over and not when the tween is made, so start values are
        // those of that moment.
        if (!startedUp_) {
            startedUp_ = true;
            if (!reachTarget()) return;
            startup();
        }
        fire(&Callbacks::start, "start");
        if (killed_) return;
        fire(&Callbacks::play, "play");
        if (killed_) return;
    }
    const double e = std::max(0.0, seconds - delay_);

    if (duration_ <= 0) {
        // Nothing to run through: it completes at its first update, however many loops it was given.
        render(0, 0);
        if (killed_) return;
        fire(&Callbacks::update, "update");
        if (killed_) return;
        complete_ = true;
        fire(&Callbacks::stepComplete, "step complete");
        if (killed_) return;
        fire(&Callbacks::complete, "complete");
        return;
    }

    // Still inside the run it was in: what most frames of most tweens are.
    const double runStart = static_cast<double>(cycle_) * duration_;
    // The slack sends a time just short of the run's end down the longer path, where it counts as
    // the end.
    if (e >= runStart && e + kSlack < runStart + duration_) {
        render(cycle_, e - runStart);
        if (killed_) return;
        fire(&Callbacks::update, "update");
        return;
    }

    bool done = false;
    std::int64_t c;
    double p;
    // The last run is shown at its full length, not as the start of another: a duration of 2 with
    // 3 loops at e = 6 gives c = 2 and p = 2. At e = 5 the other branch gives c = 2 and p = 1.
    if (loops_ > 0 && e + kSlack >= duration_ * loops_) {
        c = loops_ - 1;
        p = duration_;
        done = true;
    } else {
        c = static_cast<std::int64_t>(std::floor((e + kSlack) / duration_));
        p = std::max(0.0, e - static_cast<double>(c) * duration_);
    }
    // Limits the loop ends played in one update, so a long step over a very short loop does not
    // flood the callbacks. The runs skipped are neither shown nor announced, and beginCycle()
    // prepares the one jumped to.
    if (c - cycle_ > kMaxLoopEndsPerUpdate) {
        cycle_ = c - kMaxLoopEndsPerUpdate;
        beginCycle(cycle_);
    }
    // Each run passed is shown at its end before the next begins. A sequence depends on that
    // order: its remaining children and callbacks play out before beginCycle() rewinds them.
    while (cycle_ < c) {
        render(cycle_, duration_);
        if (killed_) return;
        ++cycle_;
        fire(&Callbacks::stepComplete, "step complete");
        if (killed_) return;
        beginCycle(cycle_);
    }
    render(c, p);
    if (killed_) return;
    fire(&Callbacks::update, "update");
    // The update callback may itself have called complete(), which then fired the closing
    // callbacks already.
    if (killed_ || !done || complete_) return;
    complete_ = true;
    fire(&Callbacks::stepComplete, "step complete");
    if (killed_) return;
    fire(&Callbacks::complete, "complete");
}

// ---- scripts

namespace {
Tween::Callback scriptCallback(core::CallableRef fn) {
    if (!fn) return nullptr;
    return [fn] { fn->call(); };
}

// Checked before the cast, so a script's mistake is reported with the operation's name and no
// undeclared LoopType gets through.
LoopType loopKind(int type, const char* operation) {
    if (type < 0 || type > 2)
        throw core::Error(std::string("Tween.") + operation + ": unknown loop kind " + std::to_string(type) +
                          " (0 restart, 1 back and forth, 2 incremental)");
    return static_cast<LoopType>(type);
}
} // namespace

static const core::Registration registration([](core::TypeRegistry& r) {
    // The setters return the tween so that scripts can chain calls. SetEase and the two-argument
    // SetLoops throw on an unknown code before changing anything.
    core::ClassBuilder<Tween>(r, "Tween", "Engine")
        .method("SetEase", +[](Tween& t, int code) { return &t.setEase(Easing::fromCode(code)); })
        .method("SetDelay", +[](Tween& t, float seconds) { return &t.setDelay(seconds); })
        .method("SetLoops", +[](Tween& t, int loops) { return &t.setLoops(loops); })
        .method("SetLoops", +[](Tween& t, int loops, int type) { return &t.setLoops(loops, loopKind(type, "SetLoops")); })
        .method("SetAutoKill", +[](Tween& t, bool autoKill) { return &t.setAutoKill(autoKill); })
        .method("From", +[](Tween& t) { return &t.from(); })
        .method("Play", +[](Tween& t) { t.play(); return &t; })
        .method("Pause", +[](Tween& t) { t.pause(); return &t; })
        .method("Complete", +[](Tween& t) { t.complete(); return &t; })
        .method("Rewind", +[](Tween& t) { t.rewind(); return &t; })
        .method("Restart", +[](Tween& t) { t.restart(); return &t; })
        .method("Kill", +[](Tween& t) { t.kill(false); })
        .method("Kill", +[](Tween& t, bool complete) { t.kill(complete); })
        .method("IsActive", &Tween::isActive)
        .method("IsPlaying", &Tween::isPlaying)
        .method("IsComplete", &Tween::isComplete)
        .method("Duration", &Tween::duration)
        .method("Delay", &Tween::delay)
        .method("Loops", &Tween::loops)
        .method("CompletedLoops", &Tween::completedLoops)
        .method("OnStart", +[](Tween& t, core::CallableRef fn) { return &t.onStart(scriptCallback(std::move(fn))); })
        .method("OnUpdate", +[](Tween& t, core::CallableRef fn) { return &t.onUpdate(scriptCallback(std::move(fn))); })
        .method("OnStepComplete",
                +[](Tween& t, core::CallableRef fn) { return &t.onStepComplete(scriptCallback(std::move(fn))); })
        .method("OnComplete", +[](Tween& t, core::CallableRef fn) { return &t.onComplete(scriptCallback(std::move(fn))); })
        .method("OnKill", +[](Tween& t, core::CallableRef fn) { return &t.onKill(scriptCallback(std::move(fn))); })
        .method("OnPause", +[](Tween& t, core::CallableRef fn) { return &t.onPause(scriptCallback(std::move(fn))); })
        .method("OnPlay", +[](Tween& t, core::CallableRef fn) { return &t.onPlay(scriptCallback(std::move(fn))); })
        .method("OnRewind", +[](Tween& t, core::CallableRef fn) { return &t.onRewind(scriptCallback(std::move(fn))); });
});

} // namespace hearth::engine
