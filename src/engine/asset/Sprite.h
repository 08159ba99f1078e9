#pragma once
// A sprite: a rectangle of a texture with a pivot, a nine-slice border and a pixels-per-unit scale. Images
// draw sprites (sliced ones stretch only between the borders); sprite renderers place them in the world.
// Shared like textures: a sprite stays alive while anything refers to it, and keeps its texture alive.
#include <memory>

#include "core/Math.h"
#include "engine/asset/Asset.h"

namespace hearth::engine {

class Texture;

class Sprite : public Asset {
public:
    bool isEngineOwned() const override { return false; }

    // `rect` in texels from the bottom left of the texture; `pivot` normalised within the rect; `border`
    // left, bottom, right, top in texels. Throws core::Error for a missing texture or a rect outside it.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, core::Rect rect, core::Vector2 pivot,
                                          float pixelsPerUnit = 100, core::Vector4 border = {});

    const std::shared_ptr<Texture>& texture() const { return texture_; }
    core::Rect rect() const { return rect_; }
    core::Vector2 pivot() const { return pivot_; }       // normalised
    core::Vector2 pivotPixels() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
    core::Vector4 border() const { return border_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // The rect as texture coordinates (0..1, v upwards).
    core::Rect uvRect() const;
    // The size in world units (texels / pixels per unit).
    core::Vector2 worldSize() const { return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_}; }

private:
    std::shared_ptr<Texture> texture_;
    core::Rect rect_;
    core::Vector2 pivot_{0.5f, 0.5f};
    core::Vector4 border_;
    float pixelsPerUnit_ = 100;
};

} // namespace hearth::engine
