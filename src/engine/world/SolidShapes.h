#pragma once
// The shapes of SolidCollider: small state holders, one per shape a script may add.
#include "engine/world/SolidCollider.h"

namespace hearth::engine {

class BoxCollider : public SolidCollider {
public:
    core::Vector3 size{1, 1, 1};
};

class SphereCollider : public SolidCollider {
public:
    float radius = 0.5f;
};

class CapsuleCollider : public SolidCollider {
public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1; // the axis it stands along: 0 x, 1 y, 2 z
};

class MeshCollider : public SolidCollider {
public:
    bool convex = false;
};

} // namespace hearth::engine
