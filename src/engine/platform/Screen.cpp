/*
 * Holds the screen size and sleep timeout as static state and exposes them to scripts. setSize()
 * and parseSize() enforce the same limits, but parseSize() only returns the pair and does not
 * apply it.
 */
#include "engine/platform/Screen.h"

#include <charconv>
#include <string>

#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::engine {

namespace {
// The largest side we accept: far beyond any display, small enough that width * height * 4 fits in an int.
constexpr int kMaxSide = 16384;

// Accepts a whole number from 1 to kMaxSide with nothing after it: "720" passes, while "720p",
// "-5", "0" and "20000" fail. `out` may be changed even on failure.
bool parseSide(std::string_view text, int& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out > 0 && out <= kMaxSide;
}
} // namespace

void Screen::setSize(int width, int height) {
    // Both sides are checked before either is stored, so a rejected size leaves the old one in
    // place.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        throw core::Error("screen size must be between 1 and " + std::to_string(kMaxSide) + " pixels a side, got " +
                          std::to_string(width) + "x" + std::to_string(height));
    width_ = width;
    height_ = height;
}

std::pair<int, int> Screen::parseSize(std::string_view text) {
    // Splits at the first x: "1280x720" gives 1280 and 720, while "1x2x3" fails because "2x3" is
    // not a number.
    const auto x = text.find_first_of("xX");
    int w = 0, h = 0;
    if (x == std::string_view::npos || !parseSide(text.substr(0, x), w) || !parseSide(text.substr(x + 1), h))
        throw core::Error("bad screen size '" + std::string(text) + "': expected WIDTHxHEIGHT, e.g. 1280x720");
    return {w, h};
}

void Screen::reset() {
    width_ = kDefaultWidth;
    height_ = kDefaultHeight;
    sleepTimeout_ = static_cast<int>(SleepTimeout::SystemSetting);
}

// Width and height get no setter, so scripts can only read them; sleepTimeout can also be set.
static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Screen>(r, "Screen", "Engine")
        .staticProperty("width", +[] { return Screen::width(); })
        .staticProperty("height", +[] { return Screen::height(); })
        .staticProperty("sleepTimeout", +[] { return Screen::sleepTimeout(); }, +[](int v) { Screen::setSleepTimeout(v); });
    core::ClassBuilder<SleepTimeout>(r, "SleepTimeout", "Engine")
        .asEnum()
        .constant("NeverSleep", static_cast<int>(SleepTimeout::NeverSleep))
        .constant("SystemSetting", static_cast<int>(SleepTimeout::SystemSetting));
});

} // namespace hearth::engine
