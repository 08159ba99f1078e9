/*
 * Turns a force into a velocity change and gives scripts the body's state, with mass going through
 * a setter that keeps it above zero.
 */
#include "engine/world/Rigidbody.h"

#include <algorithm>

#include "core/ClassBuilder.h"

namespace hearth::engine {

void Rigidbody::AddForce(core::Vector3 force) {
    if (isKinematic) return;
    // A force of 4 along x on a mass of 2 adds 2 to velocity.x. The setter's floor of 1e-7 keeps 1
    // / mass finite.
    velocity = velocity + force * (1 / mass);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Rigidbody>(r, "Rigidbody", "Engine")
        .base<Component>()
        .constructor<>()
        .onFirstUse()
        .property("mass", +[](Rigidbody& b) { return b.mass; },
                  +[](Rigidbody& b, float m) { b.mass = std::max(1e-7f, m); })
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("velocity", &Rigidbody::velocity)
        .field("angularVelocity", &Rigidbody::angularVelocity)
        .method("AddForce", &Rigidbody::AddForce);
});

} // namespace hearth::engine
