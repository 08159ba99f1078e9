// The utility service's physics helper: the engine's table of 2-D collider pairs whose collisions are ignored.
#include "core/ClassBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/world/Collider2D.h"
#include "res/util/Util.h"

namespace hearth::res {

void Util::IgnoreCollision(engine::Transform* a, engine::Transform* b, std::optional<bool> ignore) {
    if (!a || !b) throw core::Error("IgnoreCollision needs two transforms");
    const bool on = ignore.value_or(true); // left out, it counts as set
    for (engine::Collider2D* ca : a->sceneObject().GetComponents<engine::Collider2D>())
        for (engine::Collider2D* cb : b->sceneObject().GetComponents<engine::Collider2D>())
            engine::Collider2D::IgnoreCollision(*ca, *cb, on);
}

namespace {
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Util>(r, "Util").staticMethod("IgnoreCollision", &Util::IgnoreCollision);
});
} // namespace

} // namespace hearth::res
