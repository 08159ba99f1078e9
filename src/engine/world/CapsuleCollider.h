#pragma once
// A capsule collider: radius, height and the axis it stands along (state only, see SolidCollider.h).
#include "engine/world/SolidCollider.h"

namespace hearth::engine {

class CapsuleCollider : public SolidCollider {
public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1; // 0 x, 1 y, 2 z
};

} // namespace hearth::engine
