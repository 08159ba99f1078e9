/*
 * Keeps one shared list of tweens and moves its entries each frame from an engine hook, which the
 * first add registers. A killed tween, or one taken into a sequence, stays in the list until a
 * sweep removes it, and no sweep runs while an update is walking the list. The queries therefore
 * skip such entries themselves. A reset empties the list and removes the hook, so the next add
 * starts afresh.
 */
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/Error.h"
#include "core/Log.h"
#include "engine/object/Engine.h"
#include "engine/object/Time.h"
#include "engine/tween/MoveTween.h"

namespace hearth::engine {

namespace {
struct State {
    std::vector<std::shared_ptr<Tween>> tweens;
    // Depth of update() calls now running; above 0 the list may grow but must not shrink, since
    // update() walks it by index.
    int updating = 0;
    // Id of the registered hook; 0 means none.
    int hook = 0;
};
State& state() {
    static State s;
    return s;
}

// Nested tweens go too, because their sequence drives them. Erasing shifts the indices, so call
// this only when no loop over the list is under way.
void compact(State& s) {
    std::erase_if(s.tweens, [](const std::shared_ptr<Tween>& t) { return !t->isActive() || t->isNested(); });
}
} // namespace

void Tweens::add(std::shared_ptr<Tween> tween) {
    if (!tween) return;
    State& s = state();
    if (s.hook == 0)
        s.hook = Engine::instance().addHook(Engine::Phase::Tweens,
                                            [] { Tweens::update(Time::deltaTime, Time::unscaledDeltaTime); });
    s.tweens.push_back(std::move(tween));
}

std::shared_ptr<Tween> Tweens::timer(float duration) { return fromTo<int>(nullptr, 0, 0, nullptr, duration); }

std::shared_ptr<Tween> Tweens::delayedCall(float delay, Tween::Callback fn) {
    std::shared_ptr<Tween> t = timer(0);
    // The timer is already in the list here, but it moves only in a tween phase, so the delay and
    // callback are set in time.
    t->setDelay(delay).onComplete(std::move(fn));
    return t;
}

std::shared_ptr<Sequence> Tweens::sequence() {
    auto s = std::make_shared<Sequence>();
    add(s);
    return s;
}

int Tweens::kill(const core::Object* target, bool complete) {
    if (!target) return 0;
    // A copy: kill callbacks may make or kill tweens.
    const std::vector<std::shared_ptr<Tween>> all = state().tweens;
    int killed = 0;
    for (const std::shared_ptr<Tween>& t : all) {
        // Checked at each turn, as an earlier kill callback may have ended this one; it is then
        // not counted.
        if (!t->isActive() || t->isNested() || t->targetIdentity() != target) continue;
        t->kill(complete);
        ++killed;
    }
    if (state().updating == 0) compact(state());
    return killed;
}

int Tweens::killAll(bool complete) {
    const std::vector<std::shared_ptr<Tween>> all = state().tweens;
    int killed = 0;
    for (const std::shared_ptr<Tween>& t : all) {
        if (!t->isActive() || t->isNested()) continue;
        t->kill(complete);
        ++killed;
    }
    if (state().updating == 0) compact(state());
    return killed;
}

std::vector<std::shared_ptr<Tween>> Tweens::tweensOf(const core::Object* target) {
    std::vector<std::shared_ptr<Tween>> out;
    if (!target) return out;
    for (const std::shared_ptr<Tween>& t : state().tweens)
        if (t->isActive() && !t->isNested() && t->targetIdentity() == target) out.push_back(t);
    return out;
}

bool Tweens::isTweening(const core::Object* target) { return !tweensOf(target).empty(); }

std::size_t Tweens::activeCount() {
    return static_cast<std::size_t>(std::count_if(state().tweens.begin(), state().tweens.end(), [](const auto& t) {
        return t->isActive() && !t->isNested();
    }));
}

void Tweens::update(double scaledSeconds, double unscaledSeconds) {
    State& s = state();
    ++s.updating;
    struct Done {
        State& s;
        ~Done() { --s.updating; }
    } done{s};
    // Tweens made while this runs are appended and wait for the next frame; none is removed until the end.
    const std::size_t n = s.tweens.size();
    // The tweens are read a few ahead so that their memory is at hand when their turn comes.
    constexpr std::size_t kAhead = 6;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAhead < n) {
            const char* next = reinterpret_cast<const char*>(s.tweens[i + kAhead].get());
            for (int line = 0; line < 3; ++line) __builtin_prefetch(next + line * 64);
        }
        // A setter that throws (a script's) costs its own tween this frame, not the others.
        try {
            // The pointer stays good even if a callback appends and the vector reallocates: the
            // list still owns the tween until the sweep.
            Tween* t = s.tweens[i].get();
            // Moves of a position, the commonest tweens, play their frame without an indirect call.
            if (t->isDirectMove())
                static_cast<MoveTween*>(t)->frame(scaledSeconds, unscaledSeconds);
            else
                t->advance(scaledSeconds, unscaledSeconds);
        } catch (const std::exception& e) {
            core::Log::error(std::string("tween update failed: ") + e.what());
        }
    }
    // The count still includes this call, so 1 means the outermost update; a nested one leaves the
    // sweep to it.
    if (s.updating == 1) compact(s);
}

void Tweens::reset() {
    State& s = state();
    if (s.updating > 0) throw core::Error("Tweens::reset: not while the tweens update");
    // Taking the list out first keeps the tweens alive until each is dropped, with the shared
    // state already empty.
    const std::vector<std::shared_ptr<Tween>> all = std::move(s.tweens);
    s.tweens.clear();
    if (s.hook != 0) Engine::instance().removeHook(s.hook);
    s.hook = 0;
    for (const std::shared_ptr<Tween>& t : all) t->drop();
}

} // namespace hearth::engine
