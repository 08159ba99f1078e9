#pragma once
// The base of behaviours written for a game rather than built into the engine (scripts name it
// "ScriptBehaviour"; the user-interface behaviours derive from it): a behaviour that can stop every routine
// it runs and tell whether it is live.
#include "engine/object/Behaviour.h"

namespace hearth::engine {

class ScriptBehaviour : public Behaviour {
public:
    // Enabled and active in the hierarchy.
    bool IsActive() const { return isActiveAndEnabled(); }
    // Destroyed, or about to be.
    bool IsDestroyed() const { return destroyed(); }
};

} // namespace hearth::engine
