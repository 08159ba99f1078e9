// The script face of asynchronous operations (scripts' Engine.AsyncOperation).
#include "engine/object/AsyncOperation.h"

#include "core/ClassBuilder.h"

namespace hearth::engine {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<AsyncOperation>(r, "AsyncOperation", "Engine")
        .property("isDone", &AsyncOperation::isDone)
        .property("progress", &AsyncOperation::progress);
});

} // namespace hearth::engine
