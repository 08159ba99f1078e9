/*
 * Runs the script beats from the engine's frame callbacks. Start looks up the three event tables;
 * their handles are not passed to the beat calls but act as switches, since each callback returns
 * early when its handle or luaState is missing. luaState must be set before Start, which uses it
 * unchecked. A beat that reports a non-zero status raises the Lua error, so the clean-up calls
 * after it run only when the beat succeeded.
 */
#include "host/LuaLooper.h"

#include "bridge/Beats.h"
#include "bridge/LuaState.h"
#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/object/FramePhases.h"
#include "engine/object/LifeCycle.h"
#include "engine/object/Time.h"

namespace hearth::host {

core::TableRef LuaLooper::GetEvent(const std::string& name) {
    core::Value table = luaState->global(name);
    if (!table.isTable()) throw core::Error("Lua table " + name + " not exists");
    return table.asTable();
}

void LuaLooper::ThrowException() { bridge::throwBeatError(luaState->handle()); }

void LuaLooper::Destroy() {
    UpdateEvent.reset();
    LateUpdateEvent.reset();
    FixedUpdateEvent.reset();
}

void LuaLooper::Start() {
    try {
        UpdateEvent = GetEvent("UpdateBeat");
        LateUpdateEvent = GetEvent("LateUpdateBeat");
        FixedUpdateEvent = GetEvent("FixedUpdateBeat");
    } catch (...) {
        // No beats for the rest of the process, not even those already looked up: the dispatcher drops its
        // handles and removes itself.
        Destroy();
        // The qualified call removes this component, while the plain Destroy() above only drops
        // the handles. The error is then rethrown, so the missing table's name still reaches the
        // caller.
        engine::LifeCycle::Destroy(this);
        throw;
    }
}

void LuaLooper::Update() {
    if (!luaState || !UpdateEvent) return;
    engine::FramePhases::Scope part(engine::FramePhases::Beats);
    lua_State* L = luaState->handle();
    if (const int status = bridge::beatUpdate(luaState->runtime(), engine::Time::deltaTime, engine::Time::unscaledDeltaTime))
        bridge::throwBeatError(L, status);
    bridge::endBeat(L);
    luaState->collectReleased();
}

void LuaLooper::LateUpdate() {
    if (!luaState || !LateUpdateEvent) return;
    engine::FramePhases::Scope part(engine::FramePhases::Beats);
    lua_State* L = luaState->handle();
    if (const int status = bridge::beatLateUpdate(luaState->runtime())) bridge::throwBeatError(L, status);
    // Released references are collected before endBeat here, the reverse of the order in Update.
    luaState->collectReleased();
    bridge::endBeat(L);
}

// Does not collect released references; that is left to Update and LateUpdate.
void LuaLooper::FixedUpdate() {
    if (!luaState || !FixedUpdateEvent) return;
    engine::FramePhases::Scope part(engine::FramePhases::Beats);
    lua_State* L = luaState->handle();
    if (const int status = bridge::beatFixedUpdate(luaState->runtime(), engine::Time::fixedDeltaTime)) bridge::throwBeatError(L, status);
    bridge::endBeat(L);
}

// The state is not owned here, so only the pointer is cleared; a callback arriving later then
// returns at its first test.
void LuaLooper::OnDestroy() {
    if (!luaState) return;
    Destroy();
    luaState = nullptr;
}

namespace {
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<LuaLooper>(r, "LuaLooper").base<engine::Behaviour>().constructor<>().reflectionOnly();
});
} // namespace

} // namespace hearth::host
