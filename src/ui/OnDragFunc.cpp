/*
 * Registers OnDragFunc as a default-constructible BaseEventListener; its handler is inline in the
 * header.
 */
#include "ui/OnDragFunc.h"

#include "core/ClassBuilder.h"

namespace hearth::ui {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<OnDragFunc>(r, "OnDragFunc").base<BaseEventListener>().constructor<>();
});

} // namespace hearth::ui
