#include "engine/object/LifeCycle.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Error.h"
#include "engine/asset/Asset.h"
#include "engine/object/Behaviour.h"
#include "engine/object/RoutineScheduler.h"
#include "engine/object/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

namespace {
struct PendingDestroy {
    std::weak_ptr<core::Object> target;
    double due;
};

// What a frame pass needs to know of an entry of `on` without reaching into the behaviour (at hundreds of
// thousands of behaviours, touching each one is what a pass costs): which callbacks its class overrides, and
// whether it started.
enum Calls : std::uint8_t { kUpdate = 1, kLateUpdate = 2, kFixedUpdate = 4, kStarted = 8 };

// Whether the class of `b` overrides the Behaviour callback `fn`: its entry in the behaviour's virtual table
// differs from Behaviour's own. Read through the Itanium C++ ABI's form of a pointer to a virtual member (GCC
// and Clang; ARM keeps the virtual flag in the adjustment); elsewhere every callback counts as overridden.
bool overrides(const Behaviour& b, void (Behaviour::*fn)()) {
#if defined(__GXX_ABI_VERSION)
    struct Pmf {
        std::ptrdiff_t ptr, adj;
    };
    static_assert(sizeof(fn) == sizeof(Pmf));
    Pmf pmf;
    std::memcpy(&pmf, &fn, sizeof pmf);
#if defined(__arm__) || defined(__aarch64__)
    if ((pmf.adj & 1) == 0) return true;
    const std::ptrdiff_t offset = pmf.ptr;
#else
    if ((pmf.ptr & 1) == 0) return true;
    const std::ptrdiff_t offset = pmf.ptr - 1;
#endif
    static const Behaviour plain;
    auto entry = [offset](const Behaviour& of) {
        const char* table = *reinterpret_cast<const char* const*>(&of);
        const void* f;
        std::memcpy(&f, table + offset, sizeof f);
        return f;
    };
    return entry(b) != entry(plain);
#else
    (void)b;
    (void)fn;
    return true;
#endif
}

struct State {
    // Behaviours that are on, in the order they were enabled. Turning one off leaves a hole (null) so that a
    // pass in progress is not disturbed; holes are squeezed out between passes. `calls` runs beside it.
    std::vector<Behaviour*> on;
    std::vector<std::uint8_t> calls;
    std::size_t holes = 0;
    int passes = 0; // passes over `on` in progress
    std::vector<Behaviour*> pendingStart, startScratch;
    std::vector<PendingDestroy> destroys;
    std::vector<std::shared_ptr<core::Object>> graveyard;
    bool goneInStartQueue = false; // pendingStart holds destroyed behaviours, kept alive by the graveyard
};

State& state() {
    static State s;
    return s;
}

constexpr double kTimeSlack = 1e-9;

} // namespace

void LifeCycle::compactOn() {
    State& s = state();
    if (s.passes > 0 || s.holes == 0) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < s.on.size(); ++i)
        if (Behaviour* b = s.on[i]) {
            b->listIndex_ = static_cast<int>(out);
            s.calls[out] = s.calls[i];
            s.on[out++] = b;
        }
    s.on.resize(out);
    s.calls.resize(out);
    s.holes = 0;
}

void LifeCycle::report(const char* step, const Component& c, const char* what) {
    core::Log::error(std::string(step) + " of " + c.describe() + " failed: " + what);
}

template <class F> void LifeCycle::forEachOn(const char* step, std::uint8_t callback, F&& f) {
    State& s = state();
    ++s.passes;
    // Behaviours turned on during the pass are not started yet, so stopping at the first size loses nothing.
    // A frame callback (callback != 0) goes to the started behaviours whose class overrides it.
    const std::uint8_t need = callback != 0 ? callback | kStarted : 0;
    constexpr std::size_t kAhead = 32; // behaviours fetched ahead of the one called (about a memory latency)
    const std::size_t n = s.on.size();
    for (std::size_t i = 0; i < n; ++i) {
        if ((s.calls[i] & need) != need) continue;
        Behaviour* b = s.on[i];
        if (!b) continue;
        if (i + kAhead < n) __builtin_prefetch(s.on[i + kAhead]);
        guard(step, *b, [&] { f(*b); });
    }
    --s.passes;
    // Squeezing holes is linear: only worth it once they are a fair share of the list.
    if (s.holes * 8 > s.on.size()) compactOn();
}

void LifeCycle::activate(Behaviour& b) {
    if (!b.awoken_) {
        b.awoken_ = true;
        guard("Awake", b, [&] { b.Awake(); });
    }
    if (b.enabled_ && !b.destroyed() && b.sceneObject().activeInHierarchy()) enable(b);
}

void LifeCycle::deactivate(Behaviour& b) {
    disable(b);
    RoutineScheduler::instance().stopAll(b);
}

void LifeCycle::enable(Behaviour& b) {
    if (b.listIndex_ >= 0) return;
    State& s = state();
    b.listIndex_ = static_cast<int>(s.on.size());
    s.on.push_back(&b);
    std::uint8_t calls = b.started_ ? kStarted : 0;
    if (overrides(b, &Behaviour::Update)) calls |= kUpdate;
    if (overrides(b, &Behaviour::LateUpdate)) calls |= kLateUpdate;
    if (overrides(b, &Behaviour::FixedUpdate)) calls |= kFixedUpdate;
    s.calls.push_back(calls);
    if (!b.started_ && !b.startQueued_) {
        b.startQueued_ = true;
        b.startAfterFrame_ = Time::frameCount;
        s.pendingStart.push_back(&b);
    }
    guard("OnEnable", b, [&] { b.OnEnable(); });
}

void LifeCycle::disable(Behaviour& b) {
    if (b.listIndex_ < 0) return;
    State& s = state();
    s.on[static_cast<std::size_t>(b.listIndex_)] = nullptr;
    ++s.holes;
    b.listIndex_ = -1;
    if (s.holes > 64 && s.holes * 2 > s.on.size()) compactOn();
    guard("OnDisable", b, [&] { b.OnDisable(); });
}

void LifeCycle::runStart() {
    State& s = state();
    // A behaviour enabled during a frame (before this step or within it) starts in the next frame's step;
    // one enabled between frames starts in the coming one.
    s.startScratch.swap(s.pendingStart);
    for (Behaviour* b : s.startScratch) {
        if (b->destroyed() || b->listIndex_ < 0 || b->started_) {
            b->startQueued_ = false;
            continue;
        }
        if (b->startAfterFrame_ >= Time::frameCount) {
            s.pendingStart.push_back(b);
            continue;
        }
        b->startQueued_ = false;
        b->started_ = true;
        s.calls[static_cast<std::size_t>(b->listIndex_)] |= kStarted;
        guard("Start", *b, [&] { b->Start(); });
    }
    s.startScratch.clear();
}

void LifeCycle::runFixedUpdate() { forEachOn("FixedUpdate", kFixedUpdate, [](Behaviour& b) { b.FixedUpdate(); }); }
void LifeCycle::runUpdate() { forEachOn("Update", kUpdate, [](Behaviour& b) { b.Update(); }); }
void LifeCycle::runLateUpdate() { forEachOn("LateUpdate", kLateUpdate, [](Behaviour& b) { b.LateUpdate(); }); }

void LifeCycle::sendPause(bool paused) {
    forEachOn("OnApplicationPause", 0, [paused](Behaviour& b) { b.OnApplicationPause(paused); });
}

void LifeCycle::sendFocus(bool focused) {
    forEachOn("OnApplicationFocus", 0, [focused](Behaviour& b) { b.OnApplicationFocus(focused); });
}

std::size_t LifeCycle::activeBehaviourCount() {
    const State& s = state();
    return s.on.size() - s.holes;
}

void LifeCycle::bury(std::shared_ptr<core::Object> object) {
    if (object) state().graveyard.push_back(std::move(object));
}

void LifeCycle::releaseGraveyard() {
    State& s = state();
    compactOn();
    if (s.goneInStartQueue) {
        std::erase_if(s.pendingStart, [](const Behaviour* b) { return b->destroyed(); });
        s.goneInStartQueue = false;
    }
    auto dead = std::move(s.graveyard);
    s.graveyard.clear();
    dead.clear();
}

void LifeCycle::Destroy(EngineObject* object, double delay) {
    if (!object || object->destroyed()) return;
    if (dynamic_cast<Transform*>(object))
        throw core::Error("Destroy: the transform of \"" + static_cast<Transform*>(object)->name() +
                          "\" cannot be destroyed alone; destroy its scene object");
    const double wait = delay > 0 ? delay : 0;
    state().destroys.push_back({object->weak_from_this(), Time::time + wait});
}

void LifeCycle::DestroyImmediate(EngineObject* object) {
    if (!object || object->destroyed()) return;
    if (auto* o = dynamic_cast<SceneObject*>(object))
        destroyObjectNow(*o);
    else if (auto* c = dynamic_cast<Component*>(object))
        destroyComponentNow(*c);
    else if (auto* a = dynamic_cast<Asset*>(object))
        a->unload();
    else
        throw core::Error("Destroy: this kind of object cannot be destroyed");
}

void LifeCycle::runDeferredDestroys() {
    State& s = state();
    // OnDestroy may destroy more: those due now go in this frame too, within reason.
    for (int pass = 0; pass < 8 && !s.destroys.empty(); ++pass) {
        std::vector<PendingDestroy> due, later;
        for (auto& d : s.destroys) (d.due <= Time::time + kTimeSlack ? due : later).push_back(std::move(d));
        s.destroys = std::move(later);
        if (due.empty()) break;
        for (const auto& d : due) {
            auto target = d.target.lock();
            auto* object = dynamic_cast<EngineObject*>(target.get());
            if (!object || object->destroyed()) continue;
            try {
                DestroyImmediate(object);
            } catch (const std::exception& e) {
                core::Log::error(std::string("Destroy failed: ") + e.what());
            }
        }
    }
}

void LifeCycle::callOnDestroy(SceneObject& o) {
    const auto components = o.components_;
    for (const auto& c : components) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (!b || b->destroyed()) continue;
        RoutineScheduler::instance().stopAll(*b);
        if (b->awoken_ && !b->destroyCalled_) {
            b->destroyCalled_ = true;
            guard("OnDestroy", *b, [&] { b->OnDestroy(); });
        }
    }
    const auto children = o.children_;
    for (const auto& child : children) callOnDestroy(*child);
}

void LifeCycle::markGone(SceneObject& o) {
    State& s = state();
    for (const auto& c : o.components_) {
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            if (b->listIndex_ >= 0) {
                s.on[static_cast<std::size_t>(b->listIndex_)] = nullptr;
                ++s.holes;
                b->listIndex_ = -1;
            }
            if (b->startQueued_) {
                // Left in the start queue (which skips destroyed behaviours) until the graveyard is released:
                // erasing each one here would make a tree of new objects quadratic to destroy.
                s.goneInStartQueue = true;
                b->startQueued_ = false;
            }
            RoutineScheduler::instance().stopAll(*b);
        }
        c->markGone();
    }
    for (const auto& child : o.children_) markGone(*child);
    o.markDestroyed();
}

void LifeCycle::destroyObjectNow(SceneObject& o) { destroyTree(o, nullptr); }

bool LifeCycle::destroyRootInPlace(SceneObject& o, const Scene& scene) { return destroyTree(o, &scene); }

bool LifeCycle::destroyTree(SceneObject& o, const Scene* inPlace) {
    if (o.destroyed() || o.destroying_) return false;
    std::shared_ptr<SceneObject> keep = o.self();
    // Marking only the root is enough: its subtree computes inactive from it.
    o.destroying_ = true;
    o.refreshActive(); // OnDisable for every behaviour that was on; their routines stop
    callOnDestroy(o);
    const bool stays = inPlace && !o.parent_ && o.scene_ == inPlace;
    if (auto* list = stays ? nullptr : o.siblings())
        if (auto it = std::find_if(list->begin(), list->end(), [&o](const auto& x) { return x.get() == &o; });
            it != list->end())
            list->erase(it);
    o.parent_ = nullptr;
    markGone(o);
    o.setSceneRecursive(nullptr);
    bury(std::move(keep));
    return stays;
}

void LifeCycle::discard(SceneObject& o) {
    if (o.destroyed()) return;
    std::shared_ptr<SceneObject> keep = o.self();
    if (auto* list = o.siblings()) std::erase_if(*list, [&o](const auto& x) { return x.get() == &o; });
    o.parent_ = nullptr;
    markGone(o);
    o.setSceneRecursive(nullptr);
    bury(std::move(keep));
}

void LifeCycle::destroyComponentNow(Component& c) {
    if (c.destroyed()) return;
    if (dynamic_cast<Transform*>(&c))
        throw core::Error("Destroy: the transform of \"" + c.name() + "\" cannot be destroyed alone; destroy its scene object");
    std::shared_ptr<Component> keep = std::static_pointer_cast<Component>(c.shared_from_this());
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        disable(*b);
        RoutineScheduler::instance().stopAll(*b);
        if (b->startQueued_) {
            std::erase(state().pendingStart, b);
            b->startQueued_ = false;
        }
        if (b->awoken_ && !b->destroyCalled_) {
            b->destroyCalled_ = true;
            guard("OnDestroy", *b, [&] { b->OnDestroy(); });
        }
    }
    if (SceneObject* o = c.sceneObjectPtr())
        std::erase_if(o->components_, [&c](const auto& x) { return x.get() == &c; });
    c.markGone();
    bury(std::move(keep));
}

void LifeCycle::reset() {
    State& s = state();
    s.on.clear();
    s.calls.clear();
    s.holes = 0;
    s.passes = 0;
    s.pendingStart.clear();
    s.startScratch.clear();
    s.goneInStartQueue = false;
    s.destroys.clear();
    auto dead = std::move(s.graveyard);
    s.graveyard.clear();
}

} // namespace hearth::engine
