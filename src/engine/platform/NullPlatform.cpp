/*
 * Holds the signal handlers for the object's lifetime; each poll turns a pending signal into quit
 * code 0.
 */
#include "engine/platform/NullPlatform.h"

#include "engine/platform/PlatformSignals.h"

namespace hearth::engine {

NullPlatform::NullPlatform() { PlatformSignals::install(); }

NullPlatform::~NullPlatform() { PlatformSignals::uninstall(); }

void NullPlatform::pollEvents(PlatformSink& sink) {
    if (PlatformSignals::takeQuitRequest()) sink.quit(0);
}

} // namespace hearth::engine
