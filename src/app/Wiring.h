#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/session/Session.h"

// What connects the services to the frame loop and to the build settings, and what the boot scene is.
namespace hearth::engine {
class Engine;
}

namespace hearth::app {

// Hooks the services' pumps into the frame (transport pumps) and copies the build settings they read.
void wireServices(engine::Engine& engine);

// Installs the host application (the external host at `hostSocket` when it is not empty, else the desktop
// host) and delivers its messages in the frame's platform-events phase; `restart` is what the desktop host's
// doRestart does.
void wireHost(engine::Engine& engine, const std::string& hostSocket, std::function<void()> restart = {});

// A recorded or replayed run (`recordFile` or `replayFile` not empty): the session that puts its transports
// in place of the real ones and the deterministic generator under every random source; null for neither.
std::unique_ptr<session::Session> wireSession(engine::Engine& engine, const std::string& recordFile,
                                              const std::string& replayFile, std::optional<double> dt);

// Loads the package's boot scene: the setting `boot_scene` names a scene of the bundle `boot_bundle`
// (default "scenes"). Without `boot_scene` the boot scene is made here: one scene object "LuaManager" carrying
// the script host manager, which boots the scripts. False (with the reason logged) when boot failed.
bool bootScene();

} // namespace hearth::app
