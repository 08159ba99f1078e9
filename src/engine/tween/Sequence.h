#pragma once
// Tweens and callbacks on one time line, played as one tween (Tweens::sequence makes them). append places a
// tween after everything so far, insert at a time of its own (in parallel with what is there); a tween's
// place lasts its delay and all its loops. The sequence owns the tweens put in it: they move only with the
// sequence, their own control calls do nothing, and killing the sequence kills them. A tween that loops for
// ever is given kMaxLoops loops when it is put in. Callbacks run when the time line passes their time going
// forward. Loops of a sequence restart it or run it back and forth (Incremental counts as Restart); its
// default ease is linear.
//
// Putting in a tween that is killed, already in a sequence, or the sequence itself (or one of its parents)
// does nothing.
#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace hearth::engine {

class Sequence : public Tween {
public:
    static constexpr int kMaxLoops = 2147483647;

    Sequence();

    Sequence& append(const std::shared_ptr<Tween>& tween);
    Sequence& insert(float atSeconds, const std::shared_ptr<Tween>& tween);
    Sequence& appendInterval(float seconds);
    Sequence& appendCallback(Callback fn);
    Sequence& insertCallback(float atSeconds, Callback fn);

    std::size_t size() const { return items_.size(); }

protected:
    void apply(std::int64_t cycle, float eased) override;
    void beginCycle(std::int64_t cycle) override;
    void rewound() override { lastTime_ = -1; }
    void killed() override;

private:
    struct Item {
        double start;
        std::shared_ptr<Tween> tween; // or a callback
        Callback callback;
    };
    bool adopt(const std::shared_ptr<Tween>& tween);
    void place(Item item);
    void rewindChildren();

    std::vector<Item> items_; // by start time, then in the order put in
    double lastTime_ = -1;
};

} // namespace hearth::engine
