#pragma once
// The engine's bridge to the host application: hands out the current host activity (the object whose
// methods the game calls). The app installs the desktop or the external host at start; until then, and after
// Engine::reset(), it is a NullHostActivity. Main thread.
//
// currentActivity() counts its lookups so that callers who cache the activity can be held to asking once.
#include <memory>

#include "engine/platform/HostActivity.h"

namespace hearth::engine {

class HostBridge {
public:
    static std::shared_ptr<HostActivity> currentActivity();
    static void install(std::shared_ptr<HostActivity> activity);
    // How many times currentActivity() was asked since the last reset.
    static int lookups();
    // Back to the null host, lookups to zero.
    static void reset();
};

} // namespace hearth::engine
