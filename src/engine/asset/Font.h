#pragma once
// A TrueType font (a bundle's .ttf entry, or DejaVu Sans, the built-in default), opened through SDL_ttf
// once per pixel size it is drawn at. Shared like the other assets.
//
// Texts draw each character with the first of their font and the fallback font (Garuda, a Thai-capable font
// from the system's fonts) that has a glyph for it, so Thai texts show letters where DejaVu Sans has none.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/asset/Asset.h"

struct _TTF_Font;

namespace hearth::engine {

class Font : public Asset {
public:
    static constexpr const char* kDefaultName = "DejaVuSans";

    explicit Font(std::string bytes = {});
    ~Font() override;

    bool isEngineOwned() const override { return false; }

    // The font at a pixel size (clamped to 1..512), opened on first use; null when the bytes are no font
    // SDL_ttf can read (the reason is logged once).
    _TTF_Font* at(int pixelSize);
    const std::string& bytes() const { return bytes_; }
    // A font that opened at least one size, or whose bytes have not been tried yet.
    bool usable() const { return !failed_; }
    // Whether the font has a glyph for the Unicode code point (false when it cannot be opened).
    bool provides(std::uint32_t codePoint);

    // DejaVu Sans from the system's fonts; null (with one warning) when it is not installed.
    static std::shared_ptr<Font> defaultFont();
    static std::string defaultPath();
    // Garuda from the system's Thai fonts: where texts find the glyphs their own font lacks; null (with one
    // warning) when it is not installed.
    static std::shared_ptr<Font> fallbackFont();
    static std::string fallbackPath();

private:
    std::string bytes_;
    std::map<int, _TTF_Font*> sizes_;
    bool failed_ = false;
};

} // namespace hearth::engine
