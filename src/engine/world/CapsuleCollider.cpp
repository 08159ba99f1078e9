/*
 * Registers the capsule collider for scripts, with setters that keep its values in range: a
 * negative radius or height becomes 0, and a direction of 5 becomes 2.
 */
#include "engine/world/CapsuleCollider.h"

#include <algorithm>

#include "core/ClassBuilder.h"

namespace hearth::engine {

// Bound when a script first names it.
static const core::Registration registration([](core::TypeRegistry& r) {
    // The limits lie in these setters alone; C++ code that writes the public fields is not
    // clamped.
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
});

} // namespace hearth::engine
