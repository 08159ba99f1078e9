#include "host/LuaLooper.h"

#include <lua.hpp>

#include "bridge/Beats.h"
#include "bridge/LuaState.h"
#include "bridge/ProtectedCall.h"
#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/LifeCycle.h"
#include "engine/Time.h"

namespace hearth::host {

core::TableRef LuaLooper::GetEvent(const std::string& name) {
    lua_State* L = luaState->handle();
    lua_getglobal(L, name.c_str());
    const bool isTable = lua_istable(L, -1);
    core::Value table = isTable ? luaState->read(-1) : core::Value();
    lua_pop(L, 1); // the handle holds its own reference
    if (!isTable) throw core::Error("Lua table " + name + " not exists");
    return table.asTable();
}

namespace {
// A failed beat leaves its handler and the error value on the stack.
[[noreturn]] void throwBeatFailure(lua_State* L, int status) {
    throw core::Error(bridge::takeFailure(L, status, lua_gettop(L) - 2));
}
} // namespace

void LuaLooper::ThrowException() { throwBeatFailure(luaState->handle(), LUA_ERRRUN); }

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
        // No beats for the rest of the process: the dispatcher removes itself.
        engine::LifeCycle::Destroy(this);
        throw;
    }
}

void LuaLooper::Update() {
    if (!luaState || !UpdateEvent) return;
    lua_State* L = luaState->handle();
    if (const int status = bridge::beatUpdate(L, engine::Time::deltaTime, engine::Time::unscaledDeltaTime)) throwBeatFailure(L, status);
    lua_pop(L, 1);
    luaState->collectReleased();
}

void LuaLooper::LateUpdate() {
    if (!luaState || !LateUpdateEvent) return;
    lua_State* L = luaState->handle();
    if (const int status = bridge::beatLateUpdate(L)) throwBeatFailure(L, status);
    luaState->collectReleased();
    lua_pop(L, 1);
}

void LuaLooper::FixedUpdate() {
    if (!luaState || !FixedUpdateEvent) return;
    lua_State* L = luaState->handle();
    if (const int status = bridge::beatFixedUpdate(L, engine::Time::fixedDeltaTime)) throwBeatFailure(L, status);
    lua_pop(L, 1);
}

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
