/*
 * Registers OnEndDragFunc as a default-constructible BaseEventListener; its handler is inline in
 * the header.
 */
#include "ui/OnEndDragFunc.h"

#include "core/ClassBuilder.h"

namespace hearth::ui {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<OnEndDragFunc>(r, "OnEndDragFunc").base<BaseEventListener>().constructor<>();
});

} // namespace hearth::ui
