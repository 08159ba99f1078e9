/*
 * Picks the backend for a run from the options and the environment. Without a display, Auto goes
 * straight to the null backend; with one it tries SDL first and falls back only on core::Error.
 */
#include "engine/platform/PlatformBackend.h"

#include <cstdlib>

#include "core/Error.h"
#include "core/Log.h"
#include "engine/platform/NullPlatform.h"
#include "engine/platform/SdlPlatform.h"

namespace hearth::engine {

bool PlatformBackend::displayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(name);
        // A variable that is set but empty counts as no display.
        if (v && *v) return true;
    }
    return false;
}

std::unique_ptr<PlatformBackend> PlatformBackend::choose(const Options& options) {
    // Computed before the switch because an explicit Sdl choice needs it too.
    const bool headless = options.headless || !displayAvailable();
    switch (options.kind) {
    case Kind::Null: return std::make_unique<NullPlatform>();
    case Kind::Sdl: return std::make_unique<SdlPlatform>(options, headless);
    case Kind::Auto: break;
    }
    if (headless) return std::make_unique<NullPlatform>();
    try {
        return std::make_unique<SdlPlatform>(options, false);
    } catch (const core::Error& e) {
        core::Log::warning(std::string(e.what()) + "; running headless");
        return std::make_unique<NullPlatform>();
    }
}

} // namespace hearth::engine
