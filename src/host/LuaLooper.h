#pragma once
// The frame-beat dispatcher: turns the engine's frame, late-frame and physics-step calls into the bridge's
// beat entry points, which run the handlers of the script tables "UpdateBeat", "LateUpdateBeat" and
// "FixedUpdateBeat". Attached to the script host's scene object at the end of boot.
#include <string>

#include "core/Value.h"
#include "engine/object/Behaviour.h"

namespace hearth::bridge {
class LuaState;
}

namespace hearth::host {

class LuaLooper : public engine::Behaviour {
public:
    core::TableRef UpdateEvent, LateUpdateEvent, FixedUpdateEvent;
    bridge::LuaState* luaState = nullptr;

    // The global script table `name` as a handle; raises "Lua table {name} not exists" when there is none.
    core::TableRef GetEvent(const std::string& name);
    // Raises the pending Lua error (message on top of the stack, above the traceback handler).
    [[noreturn]] void ThrowException();
    // Releases the three handles.
    void Destroy();

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override;
};

} // namespace hearth::host
