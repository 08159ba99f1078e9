/*
 * Registers GuideType as a script enum, whose constants carry the same integers that
 * GuideController compares against.
 */
#include "ui/GuideType.h"

#include "core/ClassBuilder.h"

namespace hearth::ui {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<GuideType>(r, "GuideType")
        .asEnum()
        .constant("Rect", static_cast<int>(GuideType::Rect))
        .constant("Circle", static_cast<int>(GuideType::Circle));
});

} // namespace hearth::ui
