#pragma once
// The sink the running game uses: keys, touches and text go into engine::Input for this frame; pause,
// focus and quit go to callbacks that the app wires to the frame loop (Engine::pause, focus, requestQuit).
// A quit without a callback goes to Application::Quit, so it is never lost; pause and focus without one are
// only remembered (paused(), focused()).
#include <functional>

#include "engine/platform/PlatformSink.h"

namespace hearth::engine {

class PlatformInputSink : public PlatformSink {
public:
    std::function<void(bool)> onPause;
    std::function<void(bool)> onFocus;
    std::function<void(int)> onQuit;

    void keyDown(int code) override;
    void keyUp(int code) override;
    void touch(TouchPhase phase, int id, core::Vector2 position) override;
    void text(std::string_view utf8) override;
    void pause(bool paused) override;
    void focus(bool focused) override;
    void quit(int code) override;

    bool paused() const { return paused_; }
    bool focused() const { return focused_; }

private:
    bool paused_ = false;
    bool focused_ = true;
};

} // namespace hearth::engine
