#include "host/HostServices.h"

#include "core/Log.h"

namespace hearth::host {

void HostServices::Log(const std::string& message) {
    if (log)
        log(message);
    else
        core::Log::info(message);
}

} // namespace hearth::host

namespace hearth::host {

void HostServices::LogError(const std::string& message) {
    if (logError)
        logError(message);
    else
        core::Log::error(message);
}

} // namespace hearth::host
