/*
 * Describes AbstractEventData to the type registry, exposing its used flag, Use and Reset by name,
 * and registers no constructor for it.
 */
#include "engine/event/AbstractEventData.h"

#include "core/ClassBuilder.h"

namespace hearth::engine {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<AbstractEventData>(r, "AbstractEventData", "Engine")
        .field("used", &AbstractEventData::used)
        .method("Use", &AbstractEventData::Use)
        .method("Reset", &AbstractEventData::Reset);
});

} // namespace hearth::engine
