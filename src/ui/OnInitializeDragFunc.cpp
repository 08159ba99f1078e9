/*
 * Registers OnInitializeDragFunc as a default-constructible BaseEventListener, with its handler
 * inline in the header.
 */
#include "ui/OnInitializeDragFunc.h"

#include "core/ClassBuilder.h"

namespace hearth::ui {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<OnInitializeDragFunc>(r, "OnInitializeDragFunc").base<BaseEventListener>().constructor<>();
});

} // namespace hearth::ui
