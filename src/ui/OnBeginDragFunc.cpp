/*
 * Registers OnBeginDragFunc as a default-constructible BaseEventListener; its handlers are inline
 * in the header.
 */
#include "ui/OnBeginDragFunc.h"

#include "core/ClassBuilder.h"

namespace hearth::ui {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<OnBeginDragFunc>(r, "OnBeginDragFunc").base<BaseEventListener>().constructor<>();
});

} // namespace hearth::ui
