#pragma once
// One running animation: a span of time (an optional delay, then `loops` runs of `duration` seconds) that
// moves something through an ease curve. Made by Tweens (Tweens.h), which plays it from the frame's tween
// phase until it completes (then it is killed, unless auto-kill is off) or is killed. Settings return the
// tween so calls chain:
//
//   Tweens::to<float>(slider, [s] { return s->value(); }, [s](float v) { s->setValue(v); }, 100.f, 2.f)
//       ->setEase(Ease::OutQuad).setDelay(0.5f).onComplete([] { ... });
//
// Time: each frame adds the scaled frame time (the unscaled one after setUpdate(true)). The delay runs first;
// when it has passed the tween starts: it reads its start value, then "start" and "play" are called. Each run
// that ends calls "step complete"; the last one also "complete". Every frame that moves it calls "update".
// Loop kinds: Restart starts each run again from the start, Yoyo runs every second one backwards (the ease
// mirrored in time), Incremental starts each run where the last ended. `loops` −1 loops for ever.
//
// A tween with a target (an engine object) stops when the target is gone: the next time it would touch the
// target it is killed instead (its "kill" callback runs), so it never writes to a destroyed object.
//
// Callbacks may do anything, including killing this or other tweens and making new ones (which first move in
// the next frame). One that throws is logged with its kind; the tween goes on.
//
// Scripts hold tweens as plain shared objects (a script's reference keeps the tween itself, not its playing,
// alive) and call the settings, controls, queries and callback setters below by their script names (SetEase,
// SetLoops, OnComplete, Kill, ...; see the registration in Tween.cpp).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Object.h"
#include "core/Weak.h"
#include "engine/tween/Easing.h"

namespace hearth::engine {

class Sequence;

enum class LoopType { Restart = 0, Yoyo = 1, Incremental = 2 };

class Tween : public core::Object {
public:
    using Callback = std::function<void()>;
    static constexpr int kEndless = -1;
    // Loop ends handled one by one in one update; a tween that passes more at once (a tiny duration in a long
    // frame) jumps to the last of them.
    static constexpr std::int64_t kMaxLoopEndsPerUpdate = 1000;

    virtual ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Settings.
    Tween& setEase(Ease ease, float overshoot = Easing::kDefaultOvershoot, float period = 0);
    Tween& setDelay(float seconds);
    // `loops` >= 1, or kEndless (any negative number); 0 counts as 1.
    Tween& setLoops(int loops, LoopType type = LoopType::Restart);
    Tween& setAutoKill(bool autoKill);
    // Unscaled time (true) or scaled time (false, the default).
    Tween& setUpdate(bool ignoreTimeScale);
    // The object kill-by-target finds it by; a tween whose target is gone is killed.
    Tween& setTarget(core::Object* target);

    // Value tweens play from their end value to the present one (ValueTween::from); other kinds ignore it.
    virtual Tween& from() { return *this; }

    Tween& onStart(Callback fn);
    Tween& onUpdate(Callback fn);
    Tween& onStepComplete(Callback fn);
    Tween& onComplete(Callback fn);
    Tween& onKill(Callback fn);
    Tween& onPause(Callback fn);
    Tween& onPlay(Callback fn);
    Tween& onRewind(Callback fn);

    // Control. A tween inside a sequence is driven by the sequence: these do nothing on it.
    void play();
    void pause();
    // Jumps to the end (calling what it passes: start, step complete, complete); a tween that loops for
    // ever cannot complete and stays.
    void complete();
    // Back to the start, delay included, and paused ("rewind" is called).
    void rewind();
    // Back to the start, delay included, and playing.
    void restart();
    // Destroys it ("kill" is called, then every callback is dropped); with `complete`, it first jumps to
    // the end. Killing twice does nothing.
    void kill(bool complete = false);
    // Ends it without calling anything (Engine::reset).
    void drop();

    // Queries.
    bool isActive() const { return !killed_; }
    bool isPlaying() const { return playing_ && !killed_; }
    bool isComplete() const { return complete_; }
    bool hasStarted() const { return started_; }
    bool isNested() const { return parent_ != nullptr; }
    float duration() const { return static_cast<float>(duration_); }
    float delay() const { return static_cast<float>(delay_); }
    int loops() const { return loops_; }
    LoopType loopType() const { return loopType_; }
    Ease ease() const { return ease_; }
    bool autoKill() const { return autoKill_; }
    bool ignoresTimeScale() const { return ignoreTimeScale_; }
    // Whole runs completed so far.
    std::int64_t completedLoops() const { return cycle_ + (complete_ ? 1 : 0); }
    // Seconds since it was made or last rewound, delay included.
    double elapsed() const { return elapsed_; }
    // The time from the end of the delay to the end of the last run (infinite for endless loops).
    double span() const;
    const void* targetIdentity() const { return target_.identity(); }
    bool targetGone() const { return hasTarget_ && !target_.get(); }

    // For Tweens (the frame update) and Sequence (its children): advance by `seconds` of this tween's time,
    // or go to an absolute time (delay included).
    void advance(double scaledSeconds, double unscaledSeconds);
    void goTo(double seconds);
    // Whether Tweens plays it through its own direct frame (MoveTween::frame) rather than advance().
    bool isDirectMove() const { return directMove_; }

protected:
    // Frame times and durations arrive as floats and sums of doubles; a run that ends within this much of a
    // boundary counts as having reached it, so ten frames of 0.1 s finish a 1 s tween.
    static constexpr double kSlack = 1e-6;

    Tween() = default;
    void setDuration(double seconds) {
        duration_ = seconds > 0 ? seconds : 0;
        invDuration_ = duration_ > 0 ? 1 / duration_ : 0;
    }

    // Called once, when the tween first starts: read the start value.
    virtual void startup() {}
    // Shows the tween `eased` of the way through run `cycle` (counted from 0).
    virtual void apply(std::int64_t cycle, float eased) = 0;
    // A new run begins (before it is applied) / the tween went back to its start.
    virtual void beginCycle(std::int64_t cycle) {}
    virtual void rewound() {}
    // It was killed (after its "kill" callback).
    virtual void killed() {}
    bool startedUp() const { return startedUp_; }
    bool dropping() const { return dropping_; }

    struct Callbacks {
        Callback start, update, stepComplete, complete, kill, pause, play, rewind;
    };
    // Runs a callback, logging what it throws.
    void fire(Callback Callbacks::*which, const char* kind);
    void run(const Callback& fn, const char* kind);
    void fire(const Callback& fn, const char* kind) { run(fn, kind); }
    // Whether it may touch its target now; kills it when the target is gone.
    bool reachTarget() {
        if (!hasTarget_ || target_.get()) return true;
        kill();
        return false;
    }

    // What most frames of most tweens are: one that is playing and stays inside the run it is in moves on,
    // shows itself through `show(cycle, eased)` (apply, or a kind's own direct code) and hears "update".
    // Returns false, having changed nothing, when the frame needs the whole of goTo (a start, a run's end,
    // completion); true when it was handled, which includes a tween that does not move now at all.
    // `reach` is reachTarget() or a kind's own equivalent of it.
    template <class Reach, class Show>
    [[gnu::always_inline]] bool stepWithinRun(double scaledSeconds, double unscaledSeconds, const Reach& reach,
                                              const Show& show) {
        if (killed_ || !playing_ || parent_) return true;
        if (!started_ || complete_) return false;
        const double seconds = elapsed_ + (ignoreTimeScale_ ? unscaledSeconds : scaledSeconds);
        const double e = seconds - delay_;
        const double runStart = static_cast<double>(cycle_) * duration_;
        if (!(e >= runStart && e + kSlack < runStart + duration_)) return false;
        elapsed_ = seconds;
        if (!reach()) return true;
        float f = duration_ > 0 ? static_cast<float>((e - runStart) * invDuration_) : 1.0f;
        if (loopType_ == LoopType::Yoyo && cycle_ % 2 == 1) f = 1 - f;
        show(cycle_, Easing::evaluate(ease_, f, overshoot_, period_));
        if (callbacks_ && !killed_) fire(&Callbacks::update, "update");
        return true;
    }
    // For kinds that Tweens plays through stepWithinRun directly (see isDirectMove).
    void setDirectMove() { directMove_ = true; }

private:
    friend class Sequence;
    void render(std::int64_t cycle, double position);
    void finishTopLevel();
    void moveBack(double seconds);

    Callbacks& callbacks();

    // Hot fields first: a frame of a running tween reads little beyond them.
    double duration_ = 0;
    double invDuration_ = 0;
    double delay_ = 0;
    double elapsed_ = 0;
    std::int64_t cycle_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Easing::kDefaultEase;
    float overshoot_ = Easing::kDefaultOvershoot;
    float period_ = 0;
    bool playing_ = true;
    bool started_ = false;
    bool startedUp_ = false;
    bool complete_ = false;
    bool killed_ = false;
    bool autoKill_ = true;
    bool ignoreTimeScale_ = false;
    bool hasTarget_ = false;
    bool dropping_ = false;
    bool directMove_ = false;
    core::Weak<core::Object> target_;
    Sequence* parent_ = nullptr;
    std::unique_ptr<Callbacks> callbacks_; // made when the first callback is set
};

} // namespace hearth::engine
