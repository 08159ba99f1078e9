#pragma once
// A tween of one value read and written through a getter and a setter (Tweens::to makes them). The start
// value is read when the tween starts (after its delay), unless from() fixed it; the change is end − start,
// or the end itself when relative. A blendable tween adds only what it moved since its last update to
// whatever the value is then, so several blendable tweens of one value add up. A tween without a setter is
// a timer; one without a getter starts from `start` as given.
#include <functional>
#include <utility>

#include "engine/tween/Tween.h"
#include "engine/tween/TweenValue.h"

namespace hearth::engine {

template <class V> class ValueTween : public Tween {
public:
    using Getter = std::function<V()>;
    using Setter = std::function<void(const V&)>;
    using Traits = TweenValue<V>;

    // Made through Tweens::to, which also starts playing it.
    ValueTween(Getter get, Setter set, V start, V end, float duration)
        : start_(start), set_(std::move(set)), get_(std::move(get)), end_(end) {
        setDuration(duration);
    }

    // The end is an offset from the start value.
    ValueTween& setRelative(bool relative = true) {
        relative_ = relative;
        return *this;
    }
    // Moves only by what it changes, on top of the value as it is (see above). Before the tween starts.
    ValueTween& setBlendable(bool blendable = true) {
        blendable_ = blendable;
        return *this;
    }
    // Plays from the end value (taken as an offset from the present value when relative) to the present
    // value, and shows the end value at once. Before the tween starts; not for blendable tweens.
    ValueTween& from() override {
        if (startedUp() || blendable_) return *this;
        const V now = get_ ? get_() : start_;
        start_ = relative_ ? Traits::add(now, end_) : end_;
        end_ = now;
        relative_ = false;
        fromSet_ = true;
        if (set_ && reachTarget()) set_(start_);
        return *this;
    }

    const V& startValue() const { return start_; }
    const V& endValue() const { return end_; }
    bool isRelative() const { return relative_; }
    bool isBlendable() const { return blendable_; }

protected:
    void startup() override {
        if (blendable_) {
            last_ = Traits::sub(end_, end_);
            start_ = last_;
            change_ = end_;
            return;
        }
        if (!fromSet_ && get_) start_ = get_();
        if (relative_) {
            change_ = end_;
            end_ = Traits::add(start_, end_);
            relative_ = false;
        } else {
            change_ = Traits::sub(end_, start_);
        }
    }

    void apply(std::int64_t cycle, float eased) override {
        if (set_) show(cycle, eased, set_);
    }

    // The value `eased` of the way through run `cycle`, handed to `set` (the setter, or a kind's direct
    // write that does the same).
    template <class Set> [[gnu::always_inline]] void show(std::int64_t cycle, float eased, const Set& set) {
        double k = eased;
        if (loopType() == LoopType::Incremental) k += static_cast<double>(cycle);
        const V v = Traits::at(start_, end_, change_, k);
        if (blendable_) {
            const V now = get_ ? get_() : last_;
            set(Traits::add(now, Traits::sub(v, last_)));
            last_ = v;
        } else {
            set(v);
        }
    }

private:
    // What each frame reads first, together, next to the tween's own hot fields.
    V start_, change_{};
    bool blendable_ = false;
    bool relative_ = false;
    bool fromSet_ = false;
    Setter set_;
    Getter get_;
    V end_, last_{};
};

} // namespace hearth::engine
