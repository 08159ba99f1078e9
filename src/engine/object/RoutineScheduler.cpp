/*
 * Drives coroutines through their waits. start and startNested register a frame in live_ and run
 * its first step through resume; an awaiter then parks the state in the list for its wait, and
 * runList takes it out and resumes it, until finish or kill ends it. The wait lists hold plain
 * pointers, so a state killed while parked stays allocated until its list next runs. A step can
 * free its own state, so after a resume only the id may be used to ask whether a routine still
 * lives.
 */
#include "engine/object/RoutineScheduler.h"

#include "core/Error.h"
#include "core/Log.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Time.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

namespace {
// Accumulated frame times carry rounding: a wait of 1 s over 50 frames of 0.02 s must end on the 50th.
constexpr double kTimeSlack = 1e-9;
} // namespace

// ---- awaiters ----

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (frame_) frame_.destroy();
        frame_ = o.frame_;
        o.frame_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (frame_) frame_.destroy();
}

namespace detail {

void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
    RoutineScheduler::instance().park(*h.promise().state, wait);
}

NestedAwaiter::~NestedAwaiter() {
    if (child) child.destroy();
}

bool NestedAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    // The scheduler owns the frame from here on; left set, `child` would make the destructor
    // destroy it a second time.
    Routine::Frame f = child;
    child = {};
    // await_suspend returning false means do not suspend, so a nested routine that already ended
    // lets the caller run on at once.
    return !RoutineScheduler::instance().startNested(*h.promise().state, f);
}

void AsyncAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    RoutineScheduler::instance().parkAsync(*h.promise().state, std::move(keep), op);
}

} // namespace detail

detail::AsyncAwaiter Routine::promise_type::await_transform(AsyncOperation& op) const {
    // Keep the operation alive while waiting when it is shared-owned (as asynchronous loads are).
    auto shared = std::static_pointer_cast<AsyncOperation>(op.weak_from_this().lock());
    // With no shared owner `keep` is empty, and whoever holds the operation must keep it alive
    // until the wait ends.
    return {std::move(shared), &op};
}

// ---- scheduler ----

RoutineScheduler& RoutineScheduler::instance() {
    static RoutineScheduler scheduler;
    return scheduler;
}

RoutineState* RoutineScheduler::create(Behaviour& owner, Routine::Frame frame) {
    auto* s = new RoutineState;
    s->frame = frame;
    s->owner = &owner;
    s->id = nextId_++;
    frame.promise().state = s;
    live_.emplace(s->id, s);
    ++owner.routineCount_;
    return s;
}

RoutineHandle RoutineScheduler::start(Behaviour& owner, Routine routine) {
    // The checks come before release(), so when one throws the parameter still owns the frame and
    // destroys it.
    if (!routine.valid()) throw core::Error("StartRoutine: the routine was already started (or moved from)");
    if (owner.destroyed()) throw core::Error("StartRoutine: the behaviour was destroyed");
    if (!owner.sceneObjectPtr() || !owner.sceneObject().activeInHierarchy())
        throw core::Error("StartRoutine: " + owner.describe() + " is on an inactive scene object");
    RoutineState* s = create(owner, routine.release());
    const RoutineHandle handle{s->id};
    resume(s);
    return handle;
}

void RoutineScheduler::resume(RoutineState* s) {
    s->wait = WaitKind::None;
    s->opKeep.reset();
    s->op = nullptr;
    s->running = true;
    s->frame.resume();
    s->running = false;
    if (s->stopRequested)
        kill(s);
    else if (s->frame.done())
        finish(s);
    // Otherwise the routine parked itself at a wait (or waits for a nested routine).
}

void RoutineScheduler::finish(RoutineState* s) {
    if (std::exception_ptr error = s->frame.promise().error) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        core::Log::error("routine on " + s->owner->describe() + " failed: " + what);
    }
    // The state leaves live_ and the owner's count before the frame goes, so destructors of its
    // locals already see it as ended. The parent is resumed last, from a saved pointer, because s
    // is gone by then.
    RoutineState* parent = s->parent;
    if (parent) parent->child = nullptr;
    live_.erase(s->id);
    --s->owner->routineCount_;
    s->frame.destroy();
    delete s;
    if (parent && !parent->dead) resume(parent);
}

void RoutineScheduler::kill(RoutineState* s) {
    if (s->dead) return;
    // A coroutine that is executing cannot be destroyed, so the stop is only noted here and resume
    // calls kill again once the step returns.
    if (s->running) {
        s->stopRequested = true;
        return;
    }
    // Set before the recursion and the frame's destructors, so a kill that comes back to this
    // state returns at once.
    s->dead = true;
    live_.erase(s->id);
    --s->owner->routineCount_;
    // The nested routine was started on this one's behalf, and a routine waiting for this one would wait
    // forever: both go with it.
    if (RoutineState* c = s->child) {
        s->child = nullptr;
        c->parent = nullptr;
        kill(c);
    }
    if (RoutineState* p = s->parent) {
        s->parent = nullptr;
        p->child = nullptr;
        kill(p);
    }
    s->frame.destroy();
    s->frame = {};
    s->opKeep.reset();
    // A parked state is still pointed to by its list; runList or reset deletes it there.
    if (s->list == RoutineState::List::None) delete s;
}

void RoutineScheduler::stop(Behaviour& owner, RoutineHandle handle) {
    auto it = live_.find(handle.id);
    if (it == live_.end() || it->second->owner != &owner) return;
    kill(it->second);
}

void RoutineScheduler::stopAll(Behaviour& owner) {
    if (owner.routineCount_ == 0) return;
    // Ids are collected first because kill erases from live_, and looked up again because ending
    // one routine may take its parent or child with it.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, s] : live_)
        if (s->owner == &owner) ids.push_back(id);
    for (std::uint64_t id : ids)
        if (auto it = live_.find(id); it != live_.end()) kill(it->second);
}

void RoutineScheduler::park(RoutineState& s, Wait w) {
    s.wait = w.kind;
    s.frameAtWait = Time::frameCount;
    switch (w.kind) {
    case WaitKind::Seconds:
        s.until = Time::time + w.seconds;
        [[fallthrough]];
    case WaitKind::NextFrame:
        s.list = RoutineState::List::Frame;
        frameList_.push_back(&s);
        break;
    case WaitKind::RealSeconds:
        s.until = Time::unscaledTime + w.seconds;
        s.list = RoutineState::List::Frame;
        frameList_.push_back(&s);
        break;
    case WaitKind::FixedStep:
        s.list = RoutineState::List::Fixed;
        fixedList_.push_back(&s);
        break;
    case WaitKind::EndOfFrame:
        s.list = RoutineState::List::EndOfFrame;
        endList_.push_back(&s);
        break;
    default:
        throw core::Error("routine: unsupported wait");
    }
}

void RoutineScheduler::parkAsync(RoutineState& s, std::shared_ptr<AsyncOperation> keep, AsyncOperation* op) {
    s.wait = WaitKind::Async;
    s.frameAtWait = Time::frameCount;
    s.opKeep = std::move(keep);
    s.op = op;
    s.list = RoutineState::List::Frame;
    frameList_.push_back(&s);
}

bool RoutineScheduler::startNested(RoutineState& parent, Routine::Frame child) {
    RoutineState* c = create(*parent.owner, child);
    const std::uint64_t id = c->id;
    resume(c);
    // The id is checked because c may be freed by now. If the parent was stopped meanwhile, false
    // keeps it suspended and resume then kills it.
    if (!live_.count(id)) return !parent.stopRequested; // ended (or was stopped) within its first step
    c->parent = &parent;
    parent.child = c;
    parent.wait = WaitKind::Nested;
    return false;
}

bool RoutineScheduler::ready(const RoutineState& s) {
    switch (s.wait) {
    case WaitKind::NextFrame:
        // Parked in frame 10, it is ready from frame 11, even when runFrame comes later in frame
        // 10.
        return Time::frameCount > s.frameAtWait;
    case WaitKind::Seconds:
        return Time::frameCount > s.frameAtWait && Time::time + kTimeSlack >= s.until;
    case WaitKind::RealSeconds:
        return Time::frameCount > s.frameAtWait && Time::unscaledTime + kTimeSlack >= s.until;
    case WaitKind::Async:
        // No frame check here: a waiter parked before this frame's step goes on in the same frame
        // if the operation is done by then.
        return s.op == nullptr || s.op->isDone();
    default:
        return true;
    }
}

void RoutineScheduler::runList(std::vector<RoutineState*>& list, bool checkReady) {
    // Routines that park again while this step runs go to `list` and wait for the next step.
    scratch_.swap(list);
    for (std::size_t i = 0; i < scratch_.size(); ++i) {
        RoutineState* s = scratch_[i];
        if (s->dead) {
            delete s;
            continue;
        }
        if (checkReady && !ready(*s)) {
            list.push_back(s);
            continue;
        }
        s->list = RoutineState::List::None;
        resume(s);
    }
    scratch_.clear();
}

void RoutineScheduler::runFixedStep() { runList(fixedList_, false); }
void RoutineScheduler::runFrame() { runList(frameList_, true); }
void RoutineScheduler::runEndOfFrame() { runList(endList_, false); }

void RoutineScheduler::reset() {
    // Dead states are in a list but not in live_, and the rest are freed through live_, so each is
    // deleted once.
    for (auto* list : {&frameList_, &fixedList_, &endList_, &scratch_}) {
        for (RoutineState* s : *list)
            if (s->dead) delete s;
        list->clear();
    }
    // live_ is emptied before the frames are destroyed, so a local's destructor that asks to stop
    // a routine finds no id.
    auto live = std::move(live_);
    live_.clear();
    for (auto& [id, s] : live) {
        // Owners are gone or going: their counts are not touched.
        if (s->frame) s->frame.destroy();
        delete s;
    }
}

} // namespace hearth::engine
