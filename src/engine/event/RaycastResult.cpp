/*
 * Answers which object a pointer hit and gives scripts a read-only view of the result, since each
 * property is registered with a getter alone.
 */
#include "engine/event/RaycastResult.h"

#include "core/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

SceneObject* RaycastResult::sceneObject() const { return object_.as<SceneObject>(); }

static const core::Registration registration([](core::TypeRegistry& r) {
    // module hands out the camera the hit was seen through, so it is null for a hit on an overlay
    // canvas. isValid is computed at each read from the object reference, not stored with the hit.
    core::ClassBuilder<RaycastResult>(r, "RaycastResult", "Engine")
        .property("sceneObject", &RaycastResult::sceneObject)
        .property("module", +[](RaycastResult& h) { return h.camera_.as<Camera>(); })
        .property("screenPosition", +[](RaycastResult& h) { return h.screenPosition; })
        .property("worldPosition", +[](RaycastResult& h) { return h.worldPosition; })
        .property("distance", +[](RaycastResult& h) { return h.distance; })
        .property("sortingOrder", +[](RaycastResult& h) { return h.sortingOrder; })
        .property("depth", +[](RaycastResult& h) { return h.depth; })
        .property("index", +[](RaycastResult& h) { return h.index; })
        .property("isValid", +[](RaycastResult& h) { return h.sceneObject() != nullptr; });
});

} // namespace hearth::engine
