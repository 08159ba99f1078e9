// The utility service's screen and text members: the screenshot, screen points in the root canvas, and the
// width of a text.
#include <SDL_ttf.h>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/asset/Font.h"
#include "engine/asset/Texture2D.h"
#include "engine/asset/ValueConversions.h"
#include "engine/platform/Application.h"
#include "engine/render/Renderer.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/RectTransformUtility.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "host/LuaManager.h"
#include "res/util/Util.h"

namespace hearth::res {

// The root canvas, set by scripts through the "canvas" property or filled in by ScreenToUIPoint on
// first need. It is held weakly, so it does not keep the canvas alive.
core::Weak<engine::Canvas> Util::canvas;

void Util::CaptureScreen(core::CallableRef callback) {
    host::LuaManager* host = host::LuaManager::Instance();
    if (host == nullptr) throw core::Error("CaptureScreen: the script host has not booted, nothing runs the capture");
    // Noted before the move on the next line, after which the callback can no longer be tested.
    const bool withCallback = static_cast<bool>(callback);
    host->StartRoutine(CaptureScreenCo(std::move(callback)));
    // Thrown only after the routine has started, so the file is still written although the call
    // fails.
    if (!withCallback)
        throw core::Error("CaptureScreen: a callback is required to receive the picture (it is still written to " +
                          engine::Application::persistentDataPath() + kScreenShotFile + ")");
}

// The callback is taken by value so that the coroutine owns it across the wait; a reference could
// dangle by the time the frame ends.
engine::Routine Util::CaptureScreenCo(core::CallableRef callback) {
    co_await engine::endOfFrame();
    const engine::RendererFrame& frame = engine::Renderer::instance().renderedFrame();
    auto texture = std::make_shared<engine::Texture2D>(frame.width, frame.height);
    // A copy, because the frame is read-only here and the alpha bytes are overwritten: with four
    // bytes a pixel they sit at 3, 7, 11 and so on.
    std::vector<std::uint8_t> pixels = frame.pixels;
    // RGB: every pixel opaque, whatever the frame's alpha says.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    texture->setPixels(frame.width, frame.height, std::move(pixels));
    const std::string png = texture->encodePng(false);
    // Written before the callback runs, so the callback can already open the file.
    WriteBytes(engine::Application::persistentDataPath() + kScreenShotFile, core::Bytes{png});
    if (callback) callback->call(core::Values{core::Value(std::shared_ptr<engine::Texture>(texture))});
}

core::Vector2 Util::ScreenToUIPoint(core::Vector2 pos) {
    engine::Canvas* root = canvas.get();
    // The search by name runs only while no live canvas is known; its result is kept for later
    // calls.
    if (root == nullptr) {
        engine::SceneObject* uiRoot = engine::SceneObject::Find("UIRoot");
        root = uiRoot ? uiRoot->GetComponent<engine::Canvas>() : nullptr;
        canvas = core::Weak<engine::Canvas>(root);
    }
    if (root == nullptr) throw core::Error("ScreenToUIPoint: no root canvas (no scene object \"UIRoot\" with a Canvas, and none set)");
    // Laid out now, as drawing and hit testing lay it out, so the answer follows the screen and the scale.
    root->layout();
    const auto* rect = dynamic_cast<const engine::RectTransform*>(root->transform());
    if (rect == nullptr) throw core::Error("ScreenToUIPoint: the canvas '" + root->sceneObject().name() + "' has no RectTransform");
    // A point that cannot be mapped onto the canvas gives (0, 0) rather than an error.
    return engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, pos, root->camera()).value_or(core::Vector2{});
}

namespace {

// The next code point of UTF-8 text at `i` (advanced past it); a byte that starts no valid character is
// U+FFFD, as the renderer draws it.
char32_t nextCodePoint(const std::string& s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    // The lead byte tells how many bytes follow: 0x41 none, 0xC3 one, 0xE2 two, 0xF0 three. A
    // stray continuation byte such as 0x80 gives -1.
    const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // Also catches a character cut off by the end of the text. Only one byte is skipped, so the
    // bytes after it are read again on their own.
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three following
    // bytes. For C3 A9, 0xC3 leaves 3, and 3 * 64 + 0x29 gives 233, U+00E9.
    char32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

} // namespace

// Adds up the advances of the single glyphs, without kerning; a line break does not start a new
// count. Empty text gives 0.
float Util::GetTextWidth(engine::Font* font, const std::string& str, int fontsize) {
    if (font == nullptr) throw core::Error("GetTextWidth: a font is needed");
    TTF_Font* f = font->at(fontsize);
    if (f == nullptr) throw core::Error("GetTextWidth: the font '" + font->name() + "' cannot be opened");
    // The style is state kept in the TTF_Font, and a bold or italic one left from earlier use
    // could change the metrics.
    TTF_SetFontStyle(f, TTF_STYLE_NORMAL);
    float width = 0;
    // No step in the loop header: nextCodePoint moves i on by at least one byte, even on malformed
    // text, so the loop ends.
    for (std::size_t i = 0; i < str.size();) {
        const char32_t c = nextCodePoint(str, i);
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        // A glyph whose metrics cannot be read adds nothing to the width.
        if (TTF_GlyphMetrics32(f, static_cast<Uint32>(c), &minx, &maxx, &miny, &maxy, &advance) == 0) width += static_cast<float>(advance);
    }
    return width;
}

namespace {
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Util>(r, "Util")
        .staticProperty("canvas", +[] { return Util::canvas.get(); },
                        +[](engine::Canvas* c) { Util::canvas = core::Weak<engine::Canvas>(c); })
        .staticMethod("CaptureScreen", &Util::CaptureScreen)
        .staticMethod("ScreenToUIPoint", &Util::ScreenToUIPoint)
        .staticMethod("GetTextWidth", +[](const core::Value& font, const std::string& str, int fontsize) {
            // The temporary that fontFromValue returns lives until the end of this full
            // expression, so the raw pointer taken from it stays usable during the call.
            return Util::GetTextWidth(engine::fontFromValue(font, "GetTextWidth").get(), str, fontsize);
        });
});
} // namespace

} // namespace hearth::res
