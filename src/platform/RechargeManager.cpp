/*
 * Registers the empty component under its type name, with engine::Behaviour as base and a
 * no-argument constructor.
 */
#include "platform/RechargeManager.h"

#include "core/ClassBuilder.h"

namespace hearth::platform {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<RechargeManager>(r, "RechargeManager").base<engine::Behaviour>().constructor<>();
});

} // namespace hearth::platform
