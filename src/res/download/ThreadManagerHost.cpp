// ThreadManager's routines run on the script host's component, as engine routines resumed at the end of
// every frame. The app installs this starter (res::installSeams).
#include "core/Error.h"
#include "engine/object/Routine.h"
#include "host/LuaManager.h"
#include "res/download/ThreadManager.h"

namespace hearth::res {

namespace {

engine::Routine watch(std::shared_ptr<ThreadManager::Routine> routine) {
    while (!routine->step()) co_await engine::endOfFrame();
}

} // namespace

core::Value ThreadManager::startOnScriptHost(std::shared_ptr<Routine> routine) {
    host::LuaManager* manager = host::LuaManager::Instance();
    if (!manager) throw core::Error("ThreadManager: the script host has not booted");
    return core::Value(static_cast<double>(manager->StartRoutine(watch(std::move(routine))).id));
}

} // namespace hearth::res
