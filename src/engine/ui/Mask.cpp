/*
 * Keeps a mask in the renderer registry while it is enabled, tells whether a screen point lies
 * within its rectangle, and enters the type and its properties in the type registry.
 */
#include "engine/ui/Mask.h"

#include "core/ClassBuilder.h"
#include "engine/asset/ValueConversions.h"
#include "engine/render/Camera.h"
#include "engine/render/RendererRegistry.h"
#include "engine/scene/RectTransformUtility.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"

namespace hearth::engine {

Graphic* Mask::graphic() const { return GetComponent<Graphic>(); }

void Mask::Awake() { ensureRectTransform(*this); }
void Mask::OnEnable() { RendererRegistry::add(*this); }
void Mask::OnDisable() { RendererRegistry::remove(*this); }
void Mask::OnDestroy() { RendererRegistry::remove(*this); }

// An object without a RectTransform has no rectangle to test, so it lets the point through.
// showMaskGraphic plays no part: a mask whose own graphic is hidden refuses the same points.
bool Mask::isRaycastLocationValid(core::Vector2 sp, Camera* camera) {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    return !rt || RectTransformUtility::RectangleContainsScreenPoint(*rt, sp, camera);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Mask>(r, "Mask", "Engine")
        .base<UIBehaviour>()
        .constructor<>()
        .property("showMaskGraphic", &Mask::showMaskGraphic, &Mask::setShowMaskGraphic)
        .property("graphic", &Mask::graphic)
        .method("IsRaycastLocationValid", +[](Mask& m, core::Vector2 sp, Camera* cam) { return m.isRaycastLocationValid(sp, cam); });
});

} // namespace hearth::engine
