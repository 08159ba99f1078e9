/*
 * Checks which backend is chosen and what each one delivers. SDL events are pushed into SDL's own
 * queue, pollEvents() translates them, and a recording sink keeps the result as text. The window
 * test runs on SDL's dummy video driver and reads pixels back from the window surface. Environment
 * variables and signal handlers belong to the whole process, so their order against creating and
 * destroying a backend matters.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <csignal>
#include <cstring>
#include <cstdlib>

#include "PlatformTestSupport.h"
#include "engine/platform/NullPlatform.h"
#include "engine/platform/PlatformBackend.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SdlPlatform.h"

using namespace hearth;
using engine::PlatformBackend;
using V = std::vector<std::string>;

namespace {

// SDL copies the event into its queue, so passing the address of the parameter is fine.
// SDL_PushEvent returns 1 only if the event was queued; 0 means that a filter dropped it.
void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}
SDL_Event button(Uint32 type, Uint8 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

// The kind must be given, because headless options alone choose the null backend.
PlatformBackend::Options headlessSdl() {
    PlatformBackend::Options o;
    o.headless = true;
    o.kind = PlatformBackend::Kind::Sdl;
    return o;
}

} // namespace

TEST(PlatformBackend, SdlEventsReachTheSinkAsEngineEvents) {
    auto platform = PlatformBackend::choose(headlessSdl());
    EXPECT_STREQ(platform->name(), "sdl");
    EXPECT_FALSE(platform->hasWindow());
    test::RecordingSink sink;
    platform->pollEvents(sink);
    sink.take(); // whatever SDL said while starting

    push(key(SDL_KEYDOWN, SDLK_ESCAPE));
    push(key(SDL_KEYDOWN, SDLK_ESCAPE, 1)); // auto-repeat
    push(key(SDL_KEYUP, SDLK_ESCAPE));
    push(key(SDL_KEYDOWN, SDLK_VOLUMEUP)); // no engine code
    // The left button counts twice, as key 323 and as touch 0. The right button below gives only
    // key 324, so no touch follows it.
    push(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200));
    push(motion(110, 210));
    push(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 120, 220));
    push(motion(300, 300)); // no button held: not a touch
    push(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The text lies in an array inside the event, so it travels with the copy that SDL queues.
    std::strcpy(text.text.text, "ok");
    push(text);
    push(window(SDL_WINDOWEVENT_FOCUS_LOST));
    push(window(SDL_WINDOWEVENT_FOCUS_GAINED));
    push(window(SDL_WINDOWEVENT_RESTORED)); // not minimised before: nothing to resume
    push(window(SDL_WINDOWEVENT_MINIMIZED));
    push(window(SDL_WINDOWEVENT_RESTORED));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);

    platform->pollEvents(sink);
    // Mouse y is turned to bottom-left with the screen height (720).
    EXPECT_EQ(sink.take(), (V{"key down 27", "key up 27", "key down 323", "touch began 0 100,520",
                              "touch moved 0 110,510", "key up 323", "touch ended 0 120,500", "key down 324",
                              "text ok", "blur", "focus", "pause", "resume", "quit 0"}));
}

TEST(PlatformBackend, AWindowShowsPresentedFramesAndClears) {
    // The dummy video driver gives a real window surface without a display.
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    PlatformBackend::Options options;
    options.width = 64;
    options.height = 32;
    options.title = "test";
    // The driver variable has to be set before this line, since SDL reads it when its video part
    // starts.
    engine::SdlPlatform platform(options, false);
    ASSERT_TRUE(platform.hasWindow());
    int w = 0, h = 0;
    SDL_GetWindowSize(platform.window(), &w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 32);

    // Reads one pixel from the window surface, which is fetched anew on each call because SDL may
    // replace it. Rows are stepped by pitch, as they can be padded: with 4 bytes per pixel, (3, 3)
    // lies at 3 * pitch + 12.
    auto pixel = [&](int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(platform.window());
        Uint32 value = 0;
        std::memcpy(&value, static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                    s->format->BytesPerPixel);
        Uint8 r, g, b;
        SDL_GetRGB(value, s->format, &r, &g, &b);
        return std::array<int, 3>{r, g, b};
    };
    // A 2x2 frame, red on the top row and blue on the bottom one, scaled up to the window.
    const std::uint8_t rgba[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    // The stride of 8 is 2 pixels of 4 bytes. In a 64x32 window each frame pixel covers 32x16, so
    // (3, 3) falls in the red top row and (60, 30) in the blue bottom one.
    platform.present(engine::PlatformFrame{rgba, 2, 2, 8});
    EXPECT_EQ(pixel(3, 3), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel(60, 30), (std::array<int, 3>{0, 0, 255}));
    platform.clear();
    EXPECT_EQ(pixel(3, 3), (std::array<int, 3>{0, 0, 0}));

    // The window is not the screen's size (1280x720): the mouse's window pixels scale to screen positions.
    test::RecordingSink sink;
    platform.pollEvents(sink);
    sink.take();
    // The scale is 1280 / 64 = 20 across and 720 / 32 = 22.5 down. So (32, 8) becomes 640 and 180
    // from the top, which is 720 - 180 = 540 from the bottom.
    push(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 32, 8));
    push(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 64, 32));
    platform.pollEvents(sink);
    EXPECT_EQ(sink.take(), (V{"key down 323", "touch began 0 640,540", "key up 323", "touch ended 0 1280,0"}));
}

TEST(PlatformBackend, HeadlessWithoutSdlIsTheNullBackendAndSignalsAskToQuit) {
    PlatformBackend::Options options;
    options.headless = true;
    auto platform = PlatformBackend::choose(options);
    EXPECT_STREQ(platform->name(), "null");
    EXPECT_FALSE(platform->hasWindow());
    auto* null = dynamic_cast<engine::NullPlatform*>(platform.get());
    ASSERT_NE(null, nullptr);
    platform->clear();
    // Clearing counts as a presented frame on the null backend.
    EXPECT_EQ(null->framesPresented(), 1);

    test::RecordingSink sink;
    platform->pollEvents(sink);
    EXPECT_EQ(sink.take(), V{});
    // raise() returns only after the handler has run, so the next poll already sees the request.
    // Two polls give one quit, as the first uses it up. Without the backend's handler SIGTERM
    // would end the test program.
    std::raise(SIGTERM);
    platform->pollEvents(sink);
    platform->pollEvents(sink);
    EXPECT_EQ(sink.take(), V{"quit 0"});
    // The pointer null refers to this same object and must not be used from here on.
    platform.reset();
    // The handler is gone with the backend: what was there before is back.
    struct sigaction now {};
    // With a null second argument sigaction only reports the current handler and changes nothing.
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(PlatformBackend, NoDisplayMeansHeadless) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // The values are copied because the pointers from getenv may not outlive the changes to the
    // environment below.
    const std::string savedDisplay = display ? display : "", savedWayland = wayland ? wayland : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(PlatformBackend::displayAvailable());
    EXPECT_STREQ(PlatformBackend::choose({})->name(), "null");
    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_TRUE(PlatformBackend::displayAvailable());
    ::unsetenv("WAYLAND_DISPLAY");
    // A variable is put back only if it was set before, so an unset one does not come back as an
    // empty string. The checks above use EXPECT, which lets the test reach this point even when
    // one fails.
    if (display) ::setenv("DISPLAY", savedDisplay.c_str(), 1);
    if (wayland) ::setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
}
