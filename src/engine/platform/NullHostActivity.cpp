/*
 * Answers every host call by throwing an error that names the requested method, so no call returns
 * a value.
 */
#include "engine/platform/NullHostActivity.h"

#include "core/Error.h"

namespace hearth::engine {

core::Value NullHostActivity::call(const std::string& method, const core::Values&, Result) {
    throw core::Error("the host application has no method " + method + " (no host application is running)");
}

} // namespace hearth::engine
