#pragma once
// A sphere collider: its radius, never negative (state only, see SolidCollider.h).
#include "engine/world/SolidCollider.h"

namespace hearth::engine {

class SphereCollider : public SolidCollider {
public:
    float radius = 0.5f;
};

} // namespace hearth::engine
