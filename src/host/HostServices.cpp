/*
 * Carries calls from C++ into the booted script state and supplies the defaults that need code
 * from other headers. CallMain goes through the replaceable callFunction, so a function installed
 * there receives its calls too; ClassCall goes straight to the Lua state and passes by such a
 * replacement.
 */
#include "host/HostServices.h"

#include "bridge/LuaName.h"
#include "bridge/LuaState.h"
#include "bridge/TypedCalls.h"
#include "core/Error.h"
#include "core/Log.h"
#include "host/LuaManager.h"

namespace hearth::host {

HostServices::ScriptCall HostServices::callFunction = [](const std::string& name, const core::Values& args)
    -> std::optional<core::Values> {
    LuaManager* m = LuaManager::Instance();
    // The manager can exist while its Lua state does not, so both are tested.
    if (!m || !m->lua) return std::nullopt;
    return m->CallFunction(name, args);
};

HostServices::ScriptInvoke HostServices::invokeFunction = [](const std::string& name, const core::Value* args,
                                                             std::size_t count) {
    LuaManager* m = LuaManager::Instance();
    if (!m || !m->lua) return;
    m->lua->invokeFunction(name, args, count);
};

void HostServices::ClassCall(const core::TableRef& table, const bridge::LuaName& function) {
    // Built once, on the first call, and reused for each later one.
    static const bridge::LuaName mainCall("MainCall"), classCall("ClassCall");
    LuaManager* m = LuaManager::Instance();
    if (!m || !m->lua) return;
    m->lua->invoke(mainCall, classCall, table, function);
}

std::optional<core::Values> HostServices::CallMain(const core::Values& args) { return callFunction("MainCall", args); }

void HostServices::Log(const std::string& message) {
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    if (log)
        log(message);
    else
        core::Log::info(message);
}

void HostServices::LogError(const std::string& message) {
    if (logError)
        logError(message);
    else
        core::Log::error(message);
}

} // namespace hearth::host

namespace hearth::host {

// Setting a text id throws by default, whereas the matching read, textId, answers 0.
std::function<void(engine::SceneObject&, int)> HostServices::setTextId = [](engine::SceneObject&, int) {
    throw core::Error("text_id: localised texts are not available in this program");
};
std::function<void(engine::SceneObject&, const std::string&, const core::Value&)> HostServices::setPointerEvent =
    [](engine::SceneObject&, const std::string& field, const core::Value&) {
        throw core::Error(field + ": pointer listeners are not available in this program");
    };

} // namespace hearth::host
