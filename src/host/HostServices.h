#pragma once
// The seams between the script host and the services above it (res/, net/, ui/, platform/), which the host
// must call but may not include: the app installs their functions at start-up (res::installSeams and
// app/Wiring), and the host offers its own to them (callFunction). Every entry has a safe default, so each
// layer can be tested alone.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Value.h"

namespace hearth::engine {
class Asset;
class SceneObject;
} // namespace hearth::engine

namespace hearth::bridge {
class LuaName;
} // namespace hearth::bridge

namespace hearth::host {

struct HostServices {
    // The one way services call scripts: `LuaManager.CallFunction` on the booted manager, a global or dotted
    // script function with the values as separate arguments; every result, or none when the function is
    // missing, returned nothing, or the host has not booted. Tests put a fake script side here.
    using ScriptCall = std::function<std::optional<core::Values>(const std::string&, const core::Values&)>;
    static ScriptCall callFunction;
    // `LuaManager.Call`: the script dispatcher "MainCall" through callFunction.
    static std::optional<core::Values> CallMain(const core::Values& args);
    // The form of both for calls made every frame, which keep no result: the function by name with the values
    // as separate arguments, nothing allocated for results; nothing before boot. Tests may put a fake here.
    using ScriptInvoke = std::function<void(const std::string&, const core::Value* args, std::size_t count)>;
    static ScriptInvoke invokeFunction;
    static void InvokeMain(const core::Value* args, std::size_t count) { invokeFunction("MainCall", args, count); }
    // The call script components make every frame, "MainCall"("ClassCall", table, function), straight into the
    // booted state through the bridge's typed call: the names are interned Lua strings, the table is pushed
    // without a count taken on its handle, nothing is allocated. Nothing before boot; a missing "MainCall" is
    // logged as invokeFunction logs it, a script error propagates.
    static void ClassCall(const core::TableRef& table, const bridge::LuaName& function);

    // The utility service's start (paths, log path, device id), run by boot before any script runs.
    static inline std::function<void()> initUtility = [] {};
    // The utility service's plain log line ("[Log]"); until it is installed, the engine log.
    static inline std::function<void(const std::string&)> log;
    static inline std::function<void(const std::string&)> logError;
    static void Log(const std::string& message);
    static void LogError(const std::string& message);

    // Whether the user-interface event system's selected object carries a text input field; the widget layer
    // installs the real question.
    static inline std::function<bool()> selectedObjectIsInputField = [] { return false; };

    // What the hand-written members of transforms and components need from the layers above: an asset of a
    // bundle (the asset bundle service), the text id of an object's localised text (0: none) and setting it
    // (the widget layer), a pointer-event field (the pointer listeners). Until installed: no asset, no id,
    // and a clear error.
    static inline std::function<std::shared_ptr<engine::Asset>(const std::string&, const std::string&)> loadAsset =
        [](const std::string&, const std::string&) { return std::shared_ptr<engine::Asset>(); };
    static inline std::function<int(engine::SceneObject&)> textId = [](engine::SceneObject&) { return 0; };
    static std::function<void(engine::SceneObject&, int)> setTextId;
    static std::function<void(engine::SceneObject&, const std::string&, const core::Value&)> setPointerEvent;

    // Set when the script host's boot raised (a script bundle missing, an error in "Main.lua"): the app then
    // ends with status 1.
    static inline bool bootFailed = false;
};

} // namespace hearth::host
