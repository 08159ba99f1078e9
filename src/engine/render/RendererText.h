#pragma once
// Lays text out and draws it through SDL_ttf into a coverage texture (white, alpha = ink), for texts and
// text meshes to tint. Lines break at "\n" and, when a wrap width is given, between words (a word longer
// than the width breaks between characters). Lines are aligned left, centred or right within the block.
// Rich-text tags (<b>, <i>, <color=...>, <size=...> and their ends) are dropped from what is drawn.
// Each character draws with the text's font when it has a glyph for it, else with the fallback font
// (Font::fallbackFont, for Thai) when that has one, else as the text's font's missing-glyph box; a combining
// mark stays with the font of the character before it when that font has the mark. Runs of different fonts
// share one baseline.
#include <memory>
#include <string>

#include "core/Math.h"

namespace hearth::engine {

class Font;
class Texture;

struct RendererTextStyle {
    Font* font = nullptr;
    int size = 14;
    int horizontalAlign = 0; // 0 left, 1 centre, 2 right
    float lineSpacing = 1;
    float wrapWidth = 0;     // 0: no wrapping
    bool bold = false, italic = false;
    bool richText = true;
    bool fallback = true;    // false: the text's font alone draws every character
};

class RendererText {
public:
    // The drawn block; null texture for empty text or a font that cannot draw. `size` gets the block's
    // width and height in pixels.
    static std::shared_ptr<Texture> render(const std::string& text, const RendererTextStyle& style, core::Vector2& size);
    // The block's size without drawing it.
    static core::Vector2 measure(const std::string& text, const RendererTextStyle& style);
    static std::string stripRichText(const std::string& text);
};

} // namespace hearth::engine
