#include "res/Seams.h"

#include "host/HostServices.h"
#include "res/ThreadManager.h"
#include "res/Util.h"

namespace hearth::res {

void installSeams() {
    host::HostServices::initUtility = &Util::Init;
    host::HostServices::log = &Util::Log;
    host::HostServices::logError = &Util::LogError;
    ThreadManager::startRoutine = &ThreadManager::startOnScriptHost;
}

} // namespace hearth::res
