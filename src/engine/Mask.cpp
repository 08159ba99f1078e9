/*
 * Ties a mask to its rectangle and answers whether a screen point falls inside it; the clipping of
 * children is done by the draw list, which looks for this component while walking the tree.
 */
#include "engine/Mask.h"

#include "core/ClassBuilder.h"
#include "engine/Camera.h"
#include "engine/Graphic.h"
#include "engine/RectTransformUtility.h"
#include "engine/SceneObject.h"
#include "engine/WidgetValues.h"

namespace hearth::engine {

Graphic* Mask::graphic() const { return GetComponent<Graphic>(); }

void Mask::Awake() { ensureRectTransform(*this); }

// A mask whose transform is not a RectTransform accepts every point, so it blocks no raycast.
bool Mask::isRaycastLocationValid(core::Vector2 sp, Camera* camera) {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    return !rt || RectTransformUtility::RectangleContainsScreenPoint(*rt, sp, camera);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Mask>(r, "Mask", "Engine")
        .base<Behaviour>()
        .constructor<>()
        .property("showMaskGraphic", &Mask::showMaskGraphic, &Mask::setShowMaskGraphic)
        .property("graphic", &Mask::graphic)
        .method("IsRaycastLocationValid", +[](Mask& m, core::Vector2 sp, Camera* cam) { return m.isRaycastLocationValid(sp, cam); });
});

} // namespace hearth::engine
