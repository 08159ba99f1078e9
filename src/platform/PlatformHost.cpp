#include "platform/PlatformHost.h"

#include "core/Error.h"
#include "core/Log.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/HostMessages.h"
#include "engine/platform/NullHostActivity.h"
#include "engine/platform/Settings.h"
#include "platform/DesktopHost.h"

namespace hearth::platform {

void PlatformHost::install(const Options& options) {
    if (!options.socketPath.empty()) throw core::Error("this build has no external host yet (--host-socket)");
    const std::string choice = engine::Settings::getString("host_application", "desktop");
    if (choice == "none") {
        engine::HostBridge::install(std::make_shared<engine::NullHostActivity>());
    } else if (choice == "desktop") {
        engine::HostBridge::install(std::make_shared<DesktopHost>(options.restart));
    } else {
        throw core::Error("the setting host_application is \"" + choice + "\": it takes desktop or none");
    }
}

void PlatformHost::pump() { engine::HostMessages::drain(); }

} // namespace hearth::platform
