/*
 * Fills the static function pointers that link host and resource code; calling it again just
 * stores the same values.
 */
#include "res/Seams.h"

#include "host/HostServices.h"
#include "res/download/ThreadManager.h"
#include "res/util/Util.h"

namespace hearth::res {

void installSeams() {
    host::HostServices::initUtility = &Util::Init;
    host::HostServices::log = &Util::Log;
    host::HostServices::logError = &Util::LogError;
    ThreadManager::startRoutine = &ThreadManager::startOnScriptHost;
}

} // namespace hearth::res
