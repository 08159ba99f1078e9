#pragma once
// A component with a process-wide access point: the most recently created component of type T. There is no
// search of the scene, no creation of a missing one and no guard against a second: the last one created
// wins. Nothing clears it: once that component is destroyed Instance() still gives it, as a destroyed object
// (destroyed() is true, scripts see it as null), kept alive here so that it never dangles.
// Main thread only.
#include <memory>

#include "engine/object/Behaviour.h"

namespace hearth::res {

template <class T> class MonoSingleton : public engine::Behaviour {
public:
    static T* Instance() { return instance_.get(); }

protected:
    // The creation hook; a derived Awake that overrides it calls MonoSingleton<T>::Awake() first.
    void Awake() override { instance_ = std::static_pointer_cast<T>(shared_from_this()); }

private:
    static inline std::shared_ptr<T> instance_;
};

} // namespace hearth::res
