#pragma once
// A rigid body: mass, drag, gravity and kinematic switches, velocities. There is no 3D simulation: the body
// holds what scripts set; AddForce changes the velocity by force / mass, as one impulse, and nothing moves
// the object.
#include "core/Math.h"
#include "engine/object/Component.h"

namespace hearth::engine {

class Rigidbody : public Component {
public:
    float mass = 1;
    float drag = 0;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    core::Vector3 velocity;
    core::Vector3 angularVelocity;

    void AddForce(core::Vector3 force);
};

} // namespace hearth::engine
