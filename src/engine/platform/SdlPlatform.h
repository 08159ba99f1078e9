#pragma once
// The SDL2 backend: a window of the given size and title, or, when headless, SDL with its dummy video and
// audio drivers and no window (so other SDL users, such as audio, work the same without a display).
//
// Events, delivered to the sink in the order SDL reports them:
//   keys          through KeyCodes::fromSdlKey (auto-repeat is dropped; keys without a code are ignored)
//   mouse         every button as its key code (Mouse0...), and the left button as touch 0: down, moves
//                 while held, up; window positions become screen positions (Screen::width/height, origin
//                 at the bottom left), scaled if the window is not the screen's size
//   text input    as typed text
//   window        focus gained/lost -> focus(true/false); minimised -> pause(true), restored -> pause(false)
//   quit          the window closed, or SIGINT/SIGTERM -> quit(0)
// Touch-screen finger events are left to SDL's mouse emulation: the first finger is touch 0.
//
// Screen::sleepTimeout() of NeverSleep keeps the screen saver off while the window is open.
#include "engine/platform/PlatformBackend.h"

struct SDL_Window;

namespace hearth::engine {

class SdlPlatform final : public PlatformBackend {
public:
    // Starts SDL's video subsystem (with the dummy drivers when headless) and opens the window unless
    // headless. Throws core::Error with SDL's reason when either fails.
    SdlPlatform(const Options& options, bool headless);
    ~SdlPlatform() override;

    const char* name() const override { return "sdl"; }
    bool hasWindow() const override { return window_ != nullptr; }
    void pollEvents(PlatformSink& sink) override;
    void present(const PlatformFrame& frame) override;

    SDL_Window* window() const { return window_; }

private:
    void applySleepTimeout();

    SDL_Window* window_ = nullptr;
    bool minimised_ = false;
    bool leftHeld_ = false;
    int sleepTimeoutApplied_ = 0x7fffffff; // none yet
};

} // namespace hearth::engine
