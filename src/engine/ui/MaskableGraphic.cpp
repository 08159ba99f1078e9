/*
 * Registers the `maskable` switch on top of Graphic; the entry names no constructor, unlike those
 * of Outline and RawImage.
 */
#include "engine/ui/MaskableGraphic.h"

#include "core/ClassBuilder.h"

namespace hearth::engine {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<MaskableGraphic>(r, "MaskableGraphic", "Engine")
        .base<Graphic>()
        .property("maskable", &MaskableGraphic::maskable, &MaskableGraphic::setMaskable);
});

} // namespace hearth::engine
