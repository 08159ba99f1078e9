/*
 * Plays child tweens and callbacks by turning its own eased progress into a time in seconds and
 * sending each child to its place at that time. Adding a tween adopts it, files it by start time
 * and stretches the duration. apply() compares the new time with lastTime_ to run forward or
 * backward, and beginCycle() resets that mark between loops. A callback may kill the sequence,
 * which empties items_, so isActive() is tested before the next item is touched.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>

#include "core/Callable.h"
#include "core/ClassBuilder.h"

namespace hearth::engine {

Sequence::Sequence() { setEase(Ease::Linear); }

bool Sequence::adopt(const std::shared_ptr<Tween>& tween) {
    if (!tween || !tween->isActive() || tween->parent_) return false;
    // Walking up the parents refuses a tween that already contains this sequence, which would
    // otherwise drive itself without end.
    for (const Tween* t = this; t; t = t->parent_)
        if (t == tween.get()) return false;
    // An endless child has an infinite span, which would make the sequence's duration infinite
    // too.
    if (tween->loops() < 0) tween->setLoops(kMaxLoops, tween->loopType());
    tween->parent_ = this;
    return true;
}

// upper_bound puts a new item behind those with the same start: with starts 0, 1, 1, another 1
// becomes the fourth.
void Sequence::place(Item item) {
    const auto at = std::upper_bound(items_.begin(), items_.end(), item.start,
                                     [](double s, const Item& i) { return s < i.start; });
    items_.insert(at, std::move(item));
}

Sequence& Sequence::append(const std::shared_ptr<Tween>& tween) {
    if (!adopt(tween)) return *this;
    const double start = duration_;
    place({start, tween, nullptr});
    // From a duration of 2, a child with delay 0.5 and three loops of 1 second makes it 5.5. The
    // child's delay and loops are read now, so set them before appending.
    setDuration(start + tween->delay_ + tween->span());
    return *this;
}

Sequence& Sequence::insert(float atSeconds, const std::shared_ptr<Tween>& tween) {
    if (!adopt(tween)) return *this;
    const double start = std::max(0.0f, atSeconds);
    place({start, tween, nullptr});
    setDuration(std::max(duration_, start + tween->delay_ + tween->span()));
    return *this;
}

Sequence& Sequence::appendInterval(float seconds) {
    if (seconds > 0) setDuration(duration_ + seconds);
    return *this;
}

Sequence& Sequence::appendCallback(Callback fn) {
    place({duration_, nullptr, std::move(fn)});
    return *this;
}

Sequence& Sequence::insertCallback(float atSeconds, Callback fn) {
    place({std::max(0.0f, atSeconds), nullptr, std::move(fn)});
    return *this;
}

void Sequence::apply(std::int64_t, float eased) {
    const double t = static_cast<double>(eased) * duration_;
    // Children are visited by index: a callback may put more in (they wait for the next visit).
    const std::size_t n = items_.size();
    // An unchanged time counts as forward.
    if (t >= lastTime_) {
        for (std::size_t i = 0; i < n; ++i) {
            const double start = items_[i].start;
            if (!items_[i].tween) {
                // The range leaves out lastTime_ and includes t, so a callback fires once per
                // forward pass. The starting mark of -1 lets one placed at 0 fire.
                if (lastTime_ < start && start <= t) {
                    // Copied because the callback may add items, which can move the vector's
                    // storage, or kill the sequence.
                    const Callback fn = items_[i].callback;
                    run(fn, "sequence");
                    if (!isActive()) return;
                }
                continue;
            }
            const std::shared_ptr<Tween> child = items_[i].tween;
            if (!child->isActive() || t < start) continue;
            child->goTo(std::min(t - start, child->delay_ + child->span()));
            if (!isActive()) return;
        }
    } else {
        // Going back: the later children first, so the earliest one shows last.
        for (std::size_t i = n; i-- > 0;) {
            const std::shared_ptr<Tween> child = items_[i].tween;
            if (!child || !child->isActive()) continue;
            // A child not reached yet stays untouched; goTo(0) could start it and fix its start
            // values too early.
            if (t < items_[i].start && child->elapsed() <= 0) continue;
            child->goTo(std::clamp(t - items_[i].start, 0.0, child->delay_ + child->span()));
            if (!isActive()) return;
        }
    }
    lastTime_ = t;
}

// Runs from last to first, so where several children move the same thing the earliest one's start
// value is what remains.
void Sequence::rewindChildren() {
    for (std::size_t i = items_.size(); i-- > 0;) {
        const std::shared_ptr<Tween> child = items_[i].tween;
        if (child && child->isActive() && (child->elapsed() > 0 || child->hasStarted())) child->goTo(0);
        if (!isActive()) return;
    }
}

void Sequence::beginCycle(std::int64_t cycle) {
    if (loopType() == LoopType::Yoyo) {
        // An odd cycle keeps the mark at the end, so the falling time takes the backward branch.
        // An even one runs forward again and needs -1 for callbacks at 0.
        if (cycle % 2 == 0) lastTime_ = -1;
        return;
    }
    rewindChildren();
    lastTime_ = -1;
}

void Sequence::killed() {
    // The list is taken out first, so kill callbacks that reach this sequence find it empty.
    // Clearing parent_ matters because others may still hold the child after the sequence is gone.
    const std::vector<Item> items = std::move(items_);
    items_.clear();
    for (const Item& item : items)
        if (item.tween) {
            item.tween->parent_ = nullptr;
            if (dropping()) item.tween->drop();
            else item.tween->kill();
        }
}

// ---- scripts

namespace {
Tween::Callback scriptCallback(core::CallableRef fn) {
    if (!fn) return nullptr;
    return [fn] { fn->call(); };
}
} // namespace

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Sequence>(r, "Sequence", "Engine")
        .base<Tween>()
        .method("Append", +[](Sequence& s, const std::shared_ptr<Tween>& t) { return &s.append(t); })
        .method("Insert", +[](Sequence& s, float at, const std::shared_ptr<Tween>& t) { return &s.insert(at, t); })
        .method("AppendInterval", +[](Sequence& s, float seconds) { return &s.appendInterval(seconds); })
        .method("AppendCallback",
                +[](Sequence& s, core::CallableRef fn) { return &s.appendCallback(scriptCallback(std::move(fn))); })
        .method("InsertCallback", +[](Sequence& s, float at, core::CallableRef fn) {
            return &s.insertCallback(at, scriptCallback(std::move(fn)));
        });
});

} // namespace hearth::engine
