#pragma once
// The base of the behaviours that make sound (audio sources); scripts meet it as a type name only.
#include "engine/object/Behaviour.h"

namespace hearth::engine {

class AudioBehaviour : public Behaviour {};

} // namespace hearth::engine
