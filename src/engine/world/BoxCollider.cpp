#include "engine/world/BoxCollider.h"

#include <algorithm>

#include "core/ClassBuilder.h"

namespace hearth::engine {

// Bound when a script first names it.
static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<BoxCollider>(r, "BoxCollider", "Engine")
        .base<SolidCollider>()
        .constructor<>()
        .onFirstUse()
        .field("size", &BoxCollider::size);
});

} // namespace hearth::engine
