/*
 * Gives scripts the sphere shape, with its radius behind a setter that raises a negative value to
 * zero.
 */
#include "engine/world/SphereCollider.h"

#include <algorithm>

#include "core/ClassBuilder.h"

namespace hearth::engine {

// Bound when a script first names it.
static const core::Registration registration([](core::TypeRegistry& r) {
    // A script that sets -2 reads back 0.
    core::ClassBuilder<SphereCollider>(r, "SphereCollider", "Engine")
        .base<SolidCollider>()
        .constructor<>()
        .onFirstUse()
        .property("radius", +[](SphereCollider& c) { return c.radius; },
                  +[](SphereCollider& c, float v) { c.radius = std::max(0.0f, v); });
});

} // namespace hearth::engine
