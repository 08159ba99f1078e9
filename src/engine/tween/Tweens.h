#pragma once
// Makes tweens and plays them: every tween made here starts playing at once and moves in the tween phase of
// each frame (Engine::Phase::Tweens) by that frame's scaled time (unscaled after setUpdate(true)), so runs
// with a fixed frame time are exact. A tween made during a frame first moves in that frame's tween phase,
// unless it was made inside the phase (by a tween callback): then in the next frame.
//
//   auto t = Tweens::to<float>(slider, [slider] { return slider->value(); },
//                              [slider](const float& v) { slider->setValue(v); }, 10.f, 3.f);
//   t->setEase(Ease::Linear).setDelay(0.5f).onComplete([] { ... });
//   Tweens::kill(slider);    // every tween of the slider, delayed ones that have not started included
//
// Getters and setters are called only while the target is alive (see Tween.h); a target may be null for a
// tween of a plain value. Engine::reset() drops every tween (without callbacks).
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "core/Object.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/ValueTween.h"

namespace hearth::engine {

class Tweens {
public:
    // A tween of a value from what `get` reads when it starts to `end` over `duration` seconds.
    template <class V>
    static std::shared_ptr<ValueTween<V>> to(core::Object* target, typename ValueTween<V>::Getter get,
                                             typename ValueTween<V>::Setter set, V end, float duration) {
        auto t = std::make_shared<ValueTween<V>>(std::move(get), std::move(set), V{}, end, duration);
        t->setTarget(target);
        add(t);
        return t;
    }
    // A tween from `start` to `end` that reads nothing (a counter, a fade from a fixed value).
    template <class V>
    static std::shared_ptr<ValueTween<V>> fromTo(core::Object* target, V start, V end,
                                                 typename ValueTween<V>::Setter set, float duration) {
        auto t = std::make_shared<ValueTween<V>>(nullptr, std::move(set), start, end, duration);
        t->setTarget(target);
        add(t);
        return t;
    }
    // A tween that moves nothing: its callbacks are the point.
    static std::shared_ptr<Tween> timer(float duration);
    // `fn` once `delay` seconds have passed (a timer of no length with that delay).
    static std::shared_ptr<Tween> delayedCall(float delay, Tween::Callback fn);
    static std::shared_ptr<Sequence> sequence();
    // Plays a tween of a kind made elsewhere.
    static void add(std::shared_ptr<Tween> tween);

    // Kills every tween (not inside a sequence) whose target is `target`, waiting ones included; with
    // `complete` each first jumps to its end. Returns how many it killed.
    static int kill(const core::Object* target, bool complete = false);
    static int killAll(bool complete = false);
    static std::vector<std::shared_ptr<Tween>> tweensOf(const core::Object* target);
    static bool isTweening(const core::Object* target);
    // Tweens alive and not inside a sequence.
    static std::size_t activeCount();

    // One frame of every tween (what the tween phase runs).
    static void update(double scaledSeconds, double unscaledSeconds);
    // Drops every tween without calling anything. Not during update().
    static void reset();
};

} // namespace hearth::engine
