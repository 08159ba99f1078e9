#include "engine/platform/PlatformInputSink.h"

#include "engine/platform/Application.h"

namespace hearth::engine {

void PlatformInputSink::keyDown(int code) { Input::pressKey(code); }

void PlatformInputSink::keyUp(int code) { Input::releaseKey(code); }

void PlatformInputSink::touch(TouchPhase phase, int id, core::Vector2 position) {
    switch (phase) {
    case TouchPhase::Began: Input::touchDown(id, position); break;
    case TouchPhase::Moved: Input::touchMove(id, position); break;
    // A cancelled touch ends where it is; the engine's touches have no separate cancel yet.
    case TouchPhase::Ended:
    case TouchPhase::Canceled: Input::touchUp(id, position); break;
    case TouchPhase::Stationary: break;
    }
}

void PlatformInputSink::text(std::string_view utf8) { Input::typeText(utf8); }

void PlatformInputSink::pause(bool paused) {
    // The platform may repeat itself (a restore after a restore); the game hears each change once.
    if (paused == paused_) return;
    paused_ = paused;
    if (onPause) onPause(paused);
}

void PlatformInputSink::focus(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    if (onFocus) onFocus(focused);
}

void PlatformInputSink::quit(int code) {
    if (onQuit)
        onQuit(code);
    else
        Application::Quit(code);
}

} // namespace hearth::engine
