/*
 * Hands the type registry a callback that registers the channel id as a static field.
 */
#include "res/util/AndroidChannel.h"

#include "core/ClassBuilder.h"

namespace hearth::res {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<AndroidChannel>(r, "AndroidChannel").staticField("id", &AndroidChannel::id);
});

} // namespace hearth::res
