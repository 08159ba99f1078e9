#pragma once
// A mesh collider: whether it is convex (state only, see SolidCollider.h).
#include "engine/world/SolidCollider.h"

namespace hearth::engine {

class MeshCollider : public SolidCollider {
public:
    bool convex = false;
};

} // namespace hearth::engine
