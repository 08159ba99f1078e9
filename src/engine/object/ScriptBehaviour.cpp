/*
 * Registers ScriptBehaviour with the type registry as a kind of Behaviour; what scripts call
 * StopAllCoroutines runs StopAllRoutines, its name in C++.
 */
#include "engine/object/ScriptBehaviour.h"

#include "core/ClassBuilder.h"

namespace hearth::engine {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<ScriptBehaviour>(r, "ScriptBehaviour", "Engine")
        .base<Behaviour>()
        .method("IsActive", &ScriptBehaviour::IsActive)
        .method("IsDestroyed", &ScriptBehaviour::IsDestroyed)
        .method("StopAllCoroutines", +[](ScriptBehaviour& b) { b.StopAllRoutines(); });
});

} // namespace hearth::engine
