#pragma once
// Where platform events go: keys, touches, typed text and the application events (pause, focus, quit). The
// SDL backend and the scripted --input file both deliver into a sink, so a game sees the same events either
// way; the frame loop's platform-events phase feeds them to the engine through PlatformInputSink, and tests
// record them.
#include <string_view>

#include "core/Math.h"
#include "engine/platform/Input.h"

namespace hearth::engine {

class PlatformSink {
public:
    virtual ~PlatformSink() = default;

    // Engine key codes (KeyCode values); the mouse buttons come as Mouse0... as well as touch 0.
    virtual void keyDown(int code) = 0;
    virtual void keyUp(int code) = 0;
    // A touch in engine screen coordinates: pixels, origin at the bottom left (see fromTopLeft). Began,
    // Moved, Ended or Canceled; Stationary is never sent.
    virtual void touch(TouchPhase phase, int id, core::Vector2 position) = 0;
    // Typed text, UTF-8.
    virtual void text(std::string_view utf8) = 0;
    virtual void pause(bool paused) = 0;
    virtual void focus(bool focused) = 0;
    virtual void quit(int code) = 0;

    // Window and file positions count from the top left as a person reads the screen; the engine's count from
    // the bottom left. Positions are continuous, not pixel indices: the top edge (y = 0) is y = height.
    static core::Vector2 fromTopLeft(double x, double y, int screenHeight) {
        return {static_cast<float>(x), static_cast<float>(screenHeight - y)};
    }
};

} // namespace hearth::engine
