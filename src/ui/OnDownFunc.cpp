/*
 * Registers OnDownFunc as a default-constructible BaseEventListener; its handler is inline in the
 * header.
 */
#include "ui/OnDownFunc.h"

#include "core/ClassBuilder.h"

namespace hearth::ui {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<OnDownFunc>(r, "OnDownFunc").base<BaseEventListener>().constructor<>();
});

} // namespace hearth::ui
