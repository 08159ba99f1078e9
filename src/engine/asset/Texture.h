#pragma once
// A picture in memory: RGBA, 4 bytes a pixel, the top row first (as decoders and the renderer's frame lay
// rows out). Texture coordinates follow the engine convention instead: u to the right, v upwards, so
// (0, 0) is the bottom-left texel.
//
// Textures are shared by whoever uses them (images, sprites, caches, scripts), unlike scene objects: a
// texture a script made stays alive while anything refers to it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Math.h"
#include "engine/asset/Asset.h"

namespace hearth::engine {

class Sprite;

// What a picture's `.sprite.json` sidecar says about the sprite cut from it.
struct SpriteSettings {
    std::optional<core::Rect> rect; // in texels from the bottom left; the whole picture when absent
    core::Vector2 pivot{0.5f, 0.5f};
    core::Vector4 border;           // left, bottom, right, top, in texels
    float pixelsPerUnit = 100;
};

class Texture : public Asset {
public:
    enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };
    enum class WrapMode { Repeat = 0, Clamp = 1 };

    Texture() = default;
    // A texture of the given size, transparent black; throws core::Error for a size that is not positive
    // or too large.
    Texture(int width, int height);

    bool isEngineOwned() const override { return false; }

    // Decodes PNG or JPEG bytes (through SDL_image); null when they are no picture this build can read.
    // `error` receives the reason.
    static std::shared_ptr<Texture> decode(const std::string& bytes, std::string* error = nullptr);
    // Replaces size and pixels with the decoded bytes; false (texture unchanged) when they are no picture.
    bool loadImage(const std::string& bytes);
    // PNG / JPEG (quality 1..100) encodings of the pixels; throws core::Error when encoding fails. A PNG
    // without alpha holds the colour channels only (a screenshot's picture).
    std::string encodePng(bool withAlpha = true) const;
    std::string encodeJpg(int quality = 75) const;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { ensureData(); return pixels_; }
    std::vector<std::uint8_t>& pixels() { ensureData(); return pixels_; }
    // Replaces the pixels; `rgba` holds width*height*4 bytes, the top row first.
    void setPixels(int width, int height, std::vector<std::uint8_t> rgba);
    // (x, y) from the bottom left, as scripts address texels; outside the picture reads transparent black
    // and writes nothing.
    core::Color getPixel(int x, int y) const;
    void setPixel(int x, int y, core::Color c);

    FilterMode filterMode() const { return filterMode_; }
    void setFilterMode(FilterMode m) { filterMode_ = m; }
    WrapMode wrapMode() const { return wrapMode_; }
    void setWrapMode(WrapMode m) { wrapMode_ = m; }

    // The sprite cut by the sidecar (or covering the whole picture), made on first use and shared while
    // anything holds it.
    std::shared_ptr<Sprite> sprite();
    const SpriteSettings& spriteSettings() const { return spriteSettings_; }
    void setSpriteSettings(SpriteSettings s) { spriteSettings_ = s; }

    // A 1x1 opaque white texture: what a sprite-less image is drawn with.
    static const std::shared_ptr<Texture>& white();

protected:
    // The pixels go; the size stays, so that layouts keep their measure until the pixels come back.
    void releaseData() override { std::vector<std::uint8_t>().swap(pixels_); }
    void adoptData(Asset& fresh) override;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
    FilterMode filterMode_ = FilterMode::Bilinear;
    WrapMode wrapMode_ = WrapMode::Clamp;
    SpriteSettings spriteSettings_;
    std::weak_ptr<Sprite> sprite_;
};

// Reads a sidecar's JSON; throws core::Error naming `label` for a sidecar that is not valid.
SpriteSettings parseSpriteSettings(const std::string& json, const std::string& label);

} // namespace hearth::engine
