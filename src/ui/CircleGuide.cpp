/*
 * Adds the hole's radius to the base's guide step; the base call comes first because it fetches
 * `material` and measures the target.
 */
#include "ui/CircleGuide.h"

#include <cmath>

#include "core/ClassBuilder.h"
#include "engine/asset/Material.h"

namespace hearth::ui {

void CircleGuide::Guide(engine::Canvas& canvas, engine::RectTransform& t) {
    GuideBase::Guide(canvas, t);
    // Half sides of 30 and 40 give 50.
    r = std::sqrt(halfHeight() * halfHeight() + halfWidth() * halfWidth());
    if (material) material->SetFloat("_Slider", r);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<CircleGuide>(r, "CircleGuide").base<GuideBase>().constructor<>().field("r", &CircleGuide::r);
});

} // namespace hearth::ui
