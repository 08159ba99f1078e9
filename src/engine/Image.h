#pragma once
// Draws a sprite (or, without one, a plain rectangle of its colour) over its rectangle:
//   Simple  the sprite stretched over the rectangle (fitted and centred with preserveAspect);
//   Sliced  nine-slice: the sprite's borders keep their size, the middle stretches (fillCenter: draw it);
//   Tiled   the sprite repeated at its own size from the bottom left;
//   Filled  a part of it, `fillAmount` of the rectangle from the `fillOrigin` edge, horizontally or
//           vertically (the radial methods fill vertically from the bottom).
// Border and tile sizes follow the canvas's reference pixels per unit over the sprite's.
#include <memory>

#include "engine/Graphic.h"

namespace hearth::engine {

class Sprite;

class Image : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    Type type() const { return type_; }
    void setType(Type t) { type_ = t; }
    bool preserveAspect = false;
    bool fillCenter = true;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0; // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f);

    void buildQuads(std::vector<RendererQuad>& out, const core::Rect& rect) const override;
    void SetNativeSize() override;

private:
    float unitScale() const; // local units per sprite texel

    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Simple;
    float fillAmount_ = 1;
};

} // namespace hearth::engine
