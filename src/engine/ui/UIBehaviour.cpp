/*
 * Registers UIBehaviour with ScriptBehaviour as its base and binds no constructor for it.
 */
#include "engine/ui/UIBehaviour.h"

#include "core/ClassBuilder.h"

namespace hearth::engine {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<UIBehaviour>(r, "UIBehaviour", "Engine").base<ScriptBehaviour>();
});

} // namespace hearth::engine
