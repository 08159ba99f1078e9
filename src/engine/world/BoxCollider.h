#pragma once
// A box collider: its size around the centre (state only, see SolidCollider.h).
#include "engine/world/SolidCollider.h"

namespace hearth::engine {

class BoxCollider : public SolidCollider {
public:
    core::Vector3 size{1, 1, 1};
};

} // namespace hearth::engine
