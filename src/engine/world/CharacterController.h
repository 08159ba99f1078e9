#pragma once
// A character controller: the capsule a walking character is (radius, height, centre, slope limit, step
// offset). Without 3D physics nothing blocks it: Move moves its object by the motion given and reports no
// collision, and it is never grounded.
#include "engine/world/SolidCollider.h"

namespace hearth::engine {

class CharacterController : public SolidCollider {
public:
    float radius = 0.5f;
    float height = 2;
    float slopeLimit = 45;
    float stepOffset = 0.3f;
    core::Vector3 velocity; // the last Move's motion per second of scaled time

    // Moves the object by `motion` (world units) and returns the collision flags: none.
    int Move(core::Vector3 motion);
};

} // namespace hearth::engine
