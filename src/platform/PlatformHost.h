#pragma once
// Which host application the run talks to, chosen once at start: the external host of `--host-socket PATH`
// when a path is given, else the desktop host (setting host_application: "desktop", the default, or "none"
// for no host at all). The chosen host is installed in the engine's host bridge, where CallAndroid finds it.
//
// pump() runs once a frame in the platform-events phase: it reads what the external host sent and delivers
// every host message waiting in engine::HostMessages.
#include <functional>
#include <string>

namespace hearth::platform {

class PlatformHost {
public:
    struct Options {
        std::string socketPath;       // empty: no external host
        std::function<void()> restart; // how doRestart ends the run so that it starts again
    };
    // Raises core::Error when the external host cannot be reached or the setting names no host.
    static void install(const Options& options);
    static void pump();
};

} // namespace hearth::platform
