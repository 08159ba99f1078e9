#pragma once
// The platform under the frame loop: a window (or none), its events, and the place finished frames go.
// Two backends: SdlPlatform (an SDL2 window, or SDL with its dummy drivers when headless) and NullPlatform
// (headless without SDL at all). choose() picks one at start from the options, as the transports choose
// theirs from their settings; the app owns the one it chose for the run (there is one window, so no process
// slot to install into), calls pollEvents() in the frame loop's platform-events phase and present() after
// rendering.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/PlatformSink.h"
#include "engine/platform/Screen.h"

namespace hearth::engine {

// A finished frame: RGBA, 4 bytes a pixel, the top row first, rows `pitch` bytes apart.
struct PlatformFrame {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

class PlatformBackend {
public:
    enum class Kind {
        Auto, // a window when there is a display and headless is not asked for; else the null backend
        Sdl,  // SDL always: a window, or the dummy drivers when headless
        Null, // no SDL at all
    };

    struct Options {
        int width = Screen::kDefaultWidth;
        int height = Screen::kDefaultHeight;
        std::string title = "Hearth";
        bool headless = false; // also implied when there is no display
        Kind kind = Kind::Auto;
    };

    virtual ~PlatformBackend() = default;

    virtual const char* name() const = 0;
    virtual bool hasWindow() const = 0;
    // Delivers the events that arrived since the last call.
    virtual void pollEvents(PlatformSink& sink) = 0;
    // Shows a frame, scaled to the window when the sizes differ; a frame without pixels clears the window.
    virtual void present(const PlatformFrame& frame) = 0;
    void clear() { present(PlatformFrame{}); }

    // Whether a display server can be reached (DISPLAY or WAYLAND_DISPLAY is set).
    static bool displayAvailable();
    // Chooses and starts a backend. An Auto choice that cannot open its window logs a warning and runs
    // headless; an explicit Sdl choice that fails throws core::Error.
    static std::unique_ptr<PlatformBackend> choose(const Options& options);
};

} // namespace hearth::engine
