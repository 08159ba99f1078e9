/*
 * Registers AudioBehaviour under Behaviour, with no constructor or members for scripts to use.
 */
#include "engine/audio/AudioBehaviour.h"

#include "core/ClassBuilder.h"

namespace hearth::engine {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<AudioBehaviour>(r, "AudioBehaviour", "Engine").base<Behaviour>();
});

} // namespace hearth::engine
