#include "engine/world/MeshCollider.h"

#include <algorithm>

#include "core/ClassBuilder.h"

namespace hearth::engine {

// Bound when a script first names it.
static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<MeshCollider>(r, "MeshCollider", "Engine")
        .base<SolidCollider>()
        .constructor<>()
        .onFirstUse()
        .field("convex", &MeshCollider::convex);
});

} // namespace hearth::engine
