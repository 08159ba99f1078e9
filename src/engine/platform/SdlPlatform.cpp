/*
 * Feeds SDL's events to a PlatformSink and shows finished frames in the window through its
 * software surface. The constructor takes a count on SDL's video and event subsystems, which the
 * destructor gives back. In between, pollEvents drains the queue, turning keys, buttons, text and
 * window changes into sink calls, while present copies one frame to the window. A headless
 * instance has a null window_, and the methods test for that before touching the window.
 */
#include "engine/platform/SdlPlatform.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "core/Error.h"
#include "engine/platform/KeyCode.h"

namespace hearth::engine {

SdlPlatform::SdlPlatform(const Options& options, bool headless) {
    if (headless) {
        // Must be in place before SDL starts its video and audio subsystems, whoever starts them.
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // Counted by SDL: audio and the renderer may start and stop their own subsystems beside this one.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw core::Error(std::string("SDL: cannot start video: ") + SDL_GetError());
    // The subsystems stay started and window_ stays null, so the destructor skips the window and
    // text input but still gives the count back.
    if (headless) return;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, SDL_WINDOW_SHOWN);
    if (!window_) {
        // The reason is copied first because shutting the subsystems down may replace SDL's error
        // text. The quit has to happen here: a constructor that throws gets no destructor call, so
        // the count would otherwise never be returned.
        const std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw core::Error("SDL: cannot open a " + std::to_string(options.width) + "x" + std::to_string(options.height) +
                          " window: " + reason);
    }
    // SDL_TEXTINPUT events arrive only while text input is on; the destructor turns it off again.
    SDL_StartTextInput();
    clear();
}

SdlPlatform::~SdlPlatform() {
    if (window_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Runs on each poll with a window, but calls SDL only when the value differs from the last one
// applied. Any value but NeverSleep, a number of seconds included, turns the screen saver back on.
void SdlPlatform::applySleepTimeout() {
    const int wanted = Screen::sleepTimeout();
    if (wanted == sleepTimeoutApplied_) return;
    sleepTimeoutApplied_ = wanted;
    if (wanted == static_cast<int>(SleepTimeout::NeverSleep))
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

void SdlPlatform::pollEvents(PlatformSink& sink) {
    if (window_) applySleepTimeout();
    // Mouse positions are the window's pixels; touches are the screen's, which the window normally matches.
    // If a window manager gave the window another size, positions scale to the screen.
    const int screenW = Screen::width(), screenH = Screen::height();
    // Without a window both sizes are the screen's, so positions pass through unscaled.
    int windowW = screenW, windowH = screenH;
    if (window_) SDL_GetWindowSize(window_, &windowW, &windowH);
    // With a 1280x720 screen in a 2560x1440 window, a click at (640, 360) becomes (320, 180) from
    // the top left; fromTopLeft also gets the height, 720, to move the origin to the bottom. A
    // zero window size skips the scaling instead of dividing by it.
    auto position = [&](int x, int y) {
        return PlatformSink::fromTopLeft(windowW > 0 ? double(x) * screenW / windowW : x,
                                         windowH > 0 ? double(y) * screenH / windowH : y, screenH);
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: sink.quit(0); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break; // a held key is down once
            const KeyCode code = KeyCodes::fromSdlKey(e.key.keysym.sym);
            if (code == KeyCode::None) break;
            if (e.type == SDL_KEYDOWN)
                sink.keyDown(static_cast<int>(code));
            else
                sink.keyUp(static_cast<int>(code));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            // The left button reports twice: here as a key, then below as touch 0. The key part
            // ignores leftHeld_, so a release that the touch part drops still sends keyUp.
            if (const KeyCode code = KeyCodes::fromSdlMouseButton(e.button.button); code != KeyCode::None) {
                if (down)
                    sink.keyDown(static_cast<int>(code));
                else
                    sink.keyUp(static_cast<int>(code));
            }
            if (e.button.button == SDL_BUTTON_LEFT) {
                if (!down && !leftHeld_) break; // released after a press outside the window
                // Kept between polls, since a press and its release usually come in different
                // calls. It makes motion count as a touch move only during a press.
                leftHeld_ = down;
                sink.touch(down ? TouchPhase::Began : TouchPhase::Ended, 0, position(e.button.x, e.button.y));
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (leftHeld_) sink.touch(TouchPhase::Moved, 0, position(e.motion.x, e.motion.y));
            break;
        case SDL_TEXTINPUT: sink.text(e.text.text); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED: sink.focus(true); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: sink.focus(false); break;
            case SDL_WINDOWEVENT_MINIMIZED:
                minimised_ = true;
                sink.pause(true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                // Also sent after un-maximising; only a restore from the task bar resumes the game.
                if (minimised_) {
                    minimised_ = false;
                    sink.pause(false);
                }
                break;
            default: break;
            }
            break;
        case SDL_APP_DIDENTERBACKGROUND: sink.pause(true); break;
        case SDL_APP_DIDENTERFOREGROUND: sink.pause(false); break;
        default: break;
        }
    }
}

void SdlPlatform::present(const PlatformFrame& frame) {
    if (!window_) return;
    SDL_Surface* screen = SDL_GetWindowSurface(window_); // SDL remakes it after a resize
    if (!screen) return;
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0) {
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    } else {
        // Wraps the frame's pixels without copying them, so they must stay valid until
        // SDL_FreeSurface, which frees only the wrapper. The const_cast is there because SDL takes
        // a plain pointer; the blit only reads from it.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(frame.pixels), frame.width,
                                                                 frame.height, 32, frame.pitch, SDL_PIXELFORMAT_RGBA32);
        if (!source) return;
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE); // the frame replaces the window's pixels
        // Equal sizes copy pixel for pixel. Any other size is stretched over the whole window,
        // without keeping the frame's proportions.
        if (frame.width == screen->w && frame.height == screen->h)
            SDL_BlitSurface(source, nullptr, screen, nullptr);
        else
            SDL_BlitScaled(source, nullptr, screen, nullptr);
        SDL_FreeSurface(source);
    }
    // Drawing on the surface changes memory only; this call puts it on the display.
    SDL_UpdateWindowSurface(window_);
}

} // namespace hearth::engine
