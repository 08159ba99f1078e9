/*
 * Picks the one host of the run and feeds the frame from it. install() hands the chosen host to
 * the engine's bridge and keeps a second reference in a shared slot only when it is the external
 * one. pump() reads that slot, so a run with an in-process host just drains the waiting messages.
 */
#include "platform/PlatformHost.h"

#include "core/Error.h"
#include "core/Log.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/HostMessages.h"
#include "engine/platform/NullHostActivity.h"
#include "engine/platform/Settings.h"
#include "engine/platform/Application.h"
#include "platform/DesktopHost.h"
#include "platform/HostProtocol.h"
#include "platform/SocketHost.h"

namespace hearth::platform {

namespace {
// The pointer is allocated once and not deleted, so its destructor does not run among the static
// destructors at exit.
std::shared_ptr<SocketHost>& external() {
    static auto* host = new std::shared_ptr<SocketHost>;
    return *host;
}
} // namespace

void PlatformHost::install(const Options& options) {
    // Emptied first, so that a throw below or a change to another host leaves pump() without the
    // earlier socket.
    external().reset();
    if (!options.socketPath.empty()) {
        const double connectTimeout = engine::Settings::getDouble("host_socket_connect_timeout", 5);
        const double timeout = engine::Settings::getDouble("host_socket_timeout", 10);
        const auto maxLine = static_cast<std::size_t>(engine::Settings::getInt("host_socket_max_line", 1 << 20));
        std::unique_ptr<HostSocket> socket = HostSocket::connect(options.socketPath, connectTimeout, maxLine);
        if (!socket->writeLine(HostProtocol::hello(engine::Application::gameName())))
            throw core::Error("the external host at " + options.socketPath + " closed the connection at once");
        core::Log::info("external host: connected to " + options.socketPath);
        // Reached only once the hello line went out. The bridge makes calls on this object while
        // pump() reads its messages.
        external() = std::make_shared<SocketHost>(std::move(socket), timeout);
        engine::HostBridge::install(external());
        return;
    }
    const std::string choice = engine::Settings::getString("host_application", "desktop");
    if (choice == "none") {
        engine::HostBridge::install(std::make_shared<engine::NullHostActivity>());
    } else if (choice == "desktop") {
        engine::HostBridge::install(std::make_shared<DesktopHost>(options.restart));
    } else {
        throw core::Error("the setting host_application is \"" + choice + "\": it takes desktop or none");
    }
}

void PlatformHost::pump() {
    // Reading comes before draining, so a message received now is delivered in this same frame.
    if (external()) external()->pump();
    engine::HostMessages::drain();
}

} // namespace hearth::platform
