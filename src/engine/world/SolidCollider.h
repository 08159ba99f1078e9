#pragma once
// The 3D colliders scripts name: the base "Collider" (trigger flag, centre, on or off) and its box, sphere,
// capsule and mesh shapes. Physics in this engine is 2D (Collider2D); these hold the shape a script gives
// them and read it back, and take part in no query. The shapes: BoxCollider.h, SphereCollider.h,
// CapsuleCollider.h, MeshCollider.h.
#include "core/Math.h"
#include "engine/object/Behaviour.h"

namespace hearth::engine {

class SolidCollider : public Behaviour {
public:
    bool isTrigger = false;
    core::Vector3 center;
};

} // namespace hearth::engine
