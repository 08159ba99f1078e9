/*
 * Registers OnUpFunc and logs its waking; the release itself is handled inline in the header.
 */
#include "ui/OnUpFunc.h"

#include "core/ClassBuilder.h"
#include "core/Log.h"

namespace hearth::ui {

void OnUpFunc::Awake() { core::Log::info("OnUpFunc"); }

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<OnUpFunc>(r, "OnUpFunc").base<BaseEventListener>().constructor<>();
});

} // namespace hearth::ui
