#include "engine/world/SolidCollider.h"

#include <algorithm>

#include "core/ClassBuilder.h"
#include "engine/world/SolidShapes.h"

namespace hearth::engine {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<SolidCollider>(r, "Collider", "Engine")
        .base<Behaviour>()
        .field("isTrigger", &SolidCollider::isTrigger)
        .field("center", &SolidCollider::center);
    // The shapes are bound when a script first names them.
    core::ClassBuilder<BoxCollider>(r, "BoxCollider", "Engine")
        .base<SolidCollider>()
        .constructor<>()
        .onFirstUse()
        .field("size", &BoxCollider::size);
    core::ClassBuilder<SphereCollider>(r, "SphereCollider", "Engine")
        .base<SolidCollider>()
        .constructor<>()
        .onFirstUse()
        .property("radius", +[](SphereCollider& c) { return c.radius; },
                  +[](SphereCollider& c, float v) { c.radius = std::max(0.0f, v); });
    core::ClassBuilder<CapsuleCollider>(r, "CapsuleCollider", "Engine")
        .base<SolidCollider>()
        .constructor<>()
        .onFirstUse()
        .property("radius", +[](CapsuleCollider& c) { return c.radius; },
                  +[](CapsuleCollider& c, float v) { c.radius = std::max(0.0f, v); })
        .property("height", +[](CapsuleCollider& c) { return c.height; },
                  +[](CapsuleCollider& c, float v) { c.height = std::max(0.0f, v); })
        .property("direction", +[](CapsuleCollider& c) { return c.direction; },
                  +[](CapsuleCollider& c, int v) { c.direction = std::clamp(v, 0, 2); });
    core::ClassBuilder<MeshCollider>(r, "MeshCollider", "Engine")
        .base<SolidCollider>()
        .constructor<>()
        .onFirstUse()
        .field("convex", &MeshCollider::convex);
});

} // namespace hearth::engine
