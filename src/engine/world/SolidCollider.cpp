/*
 * Registers the collider base under the script name "Collider", binding its trigger flag and
 * centre but no constructor.
 */
#include "engine/world/SolidCollider.h"

#include "core/ClassBuilder.h"

namespace hearth::engine {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<SolidCollider>(r, "Collider", "Engine")
        .base<Behaviour>()
        .field("isTrigger", &SolidCollider::isTrigger)
        .field("center", &SolidCollider::center);
});

} // namespace hearth::engine
