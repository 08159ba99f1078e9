/*
 * Sizes the rectangular hole by passing half the target's width and height to the material.
 */
#include "ui/RectGuide.h"

#include "core/ClassBuilder.h"
#include "engine/asset/Material.h"

namespace hearth::ui {

void RectGuide::Guide(engine::Canvas& canvas, engine::RectTransform& t) {
    // Must run first, as the half sizes come from the corners it refreshes.
    GuideBase::Guide(canvas, t);
    if (!material) return;
    material->SetFloat("_SliderX", halfWidth());
    material->SetFloat("_SliderY", halfHeight());
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<RectGuide>(r, "RectGuide").base<GuideBase>().constructor<>();
});

} // namespace hearth::ui
