#pragma once
// Script waits: Lua coroutines suspend themselves until some seconds of game time have passed, the next
// physics step, the end of the frame, or the end of an engine routine, and are resumed then. Each wait is an
// engine routine started on the script host's behaviour (`mb`), which calls back into Lua once its condition
// holds. Register() installs the natives and runs the Lua text that wraps them.
#include <string>

#include "core/Object.h"
#include "core/Value.h"
#include "engine/object/Routine.h"

namespace hearth::bridge {
class LuaState;
}
namespace hearth::engine {
class Behaviour;
}

namespace hearth::host {

// An engine routine as scripts hold it: a started one (the handle of a wait, or of any host routine), or a
// wrapped script function that is not started yet (WrapLuaCoroutine).
class RoutineObject : public core::Object {
public:
    engine::RoutineHandle handle;
    core::CallableRef wrapped; // WrapLuaCoroutine: called every frame while it returns true
    bool isWrapped = false;
};

class LuaCoroutine {
public:
    static void Register(bridge::LuaState& state, engine::Behaviour* behaviour);
    // The behaviour that runs every wait's routine (the script host manager); null before Register.
    static engine::Behaviour* mb();
    static const char* const strCo;
};

} // namespace hearth::host
