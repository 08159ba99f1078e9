#pragma once
// The screen as scripts see it: its size in pixels (the window's, or the simulated one when headless) and the
// sleep time-out. The app sets the size from --size (default 1280x720) before the platform backend starts;
// touch positions are converted with this height, so the two always agree.
#include <string>
#include <string_view>
#include <utility>

namespace hearth::engine {

// Values of Screen.sleepTimeout besides a number of seconds.
enum class SleepTimeout : int {
    NeverSleep = -1,    // keep the screen awake while the game runs
    SystemSetting = -2, // let the system decide
};

class Screen {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    static int width() { return width_; }
    static int height() { return height_; }
    // Throws core::Error for a size that is not positive.
    static void setSize(int width, int height);

    // Reads "WxH" (as --size takes it, e.g. "800x600"); throws core::Error naming the text when it is not one.
    static std::pair<int, int> parseSize(std::string_view text);

    // Seconds of idle time before the screen dims, or a SleepTimeout value. Backends with a window keep the
    // screen saver off while this is NeverSleep.
    static int sleepTimeout() { return sleepTimeout_; }
    static void setSleepTimeout(int value) { sleepTimeout_ = value; }

    // Back to the defaults (tests).
    static void reset();

private:
    static inline int width_ = kDefaultWidth;
    static inline int height_ = kDefaultHeight;
    static inline int sleepTimeout_ = static_cast<int>(SleepTimeout::SystemSetting);
};

} // namespace hearth::engine
