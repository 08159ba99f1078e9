/*
 * Links a behaviour's enabled flag to its life-cycle callbacks and hands its routines to the
 * shared scheduler, passing itself along as their owner.
 */
#include "engine/object/Behaviour.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/object/LifeCycle.h"
#include "engine/object/RoutineScheduler.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

void Behaviour::setEnabled(bool on) {
    if (enabled_ == on) return;
    // Stored before the early return below, so a change made while the object is inactive is kept,
    // and before the callbacks, so they already read the new value.
    enabled_ = on;
    // Before Awake the object is not active yet: activation will look at the flag then.
    if (destroyed() || !awoken_ || !sceneObjectPtr() || !sceneObject().activeInHierarchy()) return;
    if (on)
        LifeCycle::enable(*this);
    else
        LifeCycle::disable(*this);
}

bool Behaviour::isActiveAndEnabled() const {
    // The pointer is tested first because sceneObject() dereferences it without a check.
    return enabled_ && !destroyed() && sceneObjectPtr() && sceneObject().activeInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return RoutineScheduler::instance().start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) { RoutineScheduler::instance().stop(*this, handle); }

void Behaviour::StopAllRoutines() { RoutineScheduler::instance().stopAll(*this); }

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Behaviour>(r, "Behaviour", "Engine")
        .base<Component>()
        .property("enabled", &Behaviour::enabled, &Behaviour::setEnabled)
        .property("isActiveAndEnabled", &Behaviour::isActiveAndEnabled);
});

} // namespace hearth::engine
