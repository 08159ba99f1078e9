#pragma once
// A component with a process-wide access point: the most recently created component of type T. There is no
// search of the scene, no creation of a missing one and no guard against a second: the last one created
// wins. Instance() gives null once that component was destroyed (it is held weakly, never dangling).
// Main thread only.
#include "core/Object.h"
#include "engine/object/Behaviour.h"

namespace hearth::res {

template <class T> class MonoSingleton : public engine::Behaviour {
public:
    static T* Instance() { return instance_.template as<T>(); }

protected:
    // The creation hook; a derived Awake that overrides it calls MonoSingleton<T>::Awake() first.
    void Awake() override { instance_ = core::ObjectRef(shared_from_this()); }

private:
    static inline core::ObjectRef instance_;
};

} // namespace hearth::res
