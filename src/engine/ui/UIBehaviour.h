#pragma once
// The base of the user-interface behaviours: graphics, selectables, masks, effects, scroll views, toggle
// groups and the event system. Scripts find any of them as a "UIBehaviour".
#include "engine/object/ScriptBehaviour.h"

namespace hearth::engine {

class UIBehaviour : public ScriptBehaviour {};

} // namespace hearth::engine
