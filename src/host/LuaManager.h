#pragma once
// The script host manager: a behaviour on the persistent scene object "LuaManager" of the boot scene. Booting
// (whichever wakes first: this manager or a script component) prepares the utility service, makes the script
// loader and the one Lua state of the process, opens the native Lua modules, binds the classes scripts use,
// registers the script waits, registers the two packaged script bundles, starts the state, runs "Main.lua"
// and attaches the frame-beat dispatcher. After boot it is the one door through which host code calls scripts,
// and its scene object runs the routines the services start.
#include <memory>
#include <optional>
#include <string>

#include "core/Value.h"
#include "engine/object/Behaviour.h"
#include "host/LuaLoader.h"

struct lua_State;

namespace hearth::bridge {
class LuaState;
}

namespace hearth::host {

class LuaLooper;

class LuaManager : public engine::Behaviour {
public:
    // The booted manager, or null before boot (and once its object is gone).
    static LuaManager* Instance();
    // The one Lua state of the process, made on first use (by boot, or earlier by the runner to set its
    // memory limit and frame watchdog before any script runs); never closed or rebuilt.
    static bridge::LuaState& State();
    // The script loader, made at boot and never replaced.
    static inline std::unique_ptr<LuaLoader> loader;

    // The Lua state (the one of the process) and the frame-beat dispatcher.
    bridge::LuaState* lua = nullptr;
    LuaLooper* loop = nullptr;

    // Boots the host; on the booted manager it does nothing. A failure (a missing script, an error in
    // "Main.lua") is raised from here with Instance() still set and no dispatcher attached.
    void Init();
    void StartLua();

    // Calls a global (or dotted: "Table.fn") script function with the values; every result in order, or none
    // when the function is missing (logged) or returned nothing.
    std::optional<core::Values> CallFunction(const std::string& funcName, const core::Values& args = {});
    // "MainCall" with the values as separate arguments; none before boot.
    static std::optional<core::Values> Call(const core::Values& args);
    static void DoFile(const std::string& filename);
    static core::CallableRef GetFunction(const std::string& func);
    void LuaGC();
    bool IsCurrentSelectedInputField();

    void OpenLibs();
    void OpenCJson();
    void OpenLuaSocket();
    void OpenRemoteDebugger(const std::string& ip);
    void InitLuaPath();
    static int LuaOpen_Socket_Core(lua_State* L);
    static int LuaOpen_Mime_Core(lua_State* L);
    // Calls "OnExitApplication"; nothing in the host calls it.
    void OnDestory();

protected:
    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnDestroy() override;
};

} // namespace hearth::host
