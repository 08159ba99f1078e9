#pragma once
// Draws a sprite (or, without one, a plain rectangle of its colour) over its rectangle:
//   Simple  the sprite stretched over the rectangle (fitted and centred with preserveAspect);
//   Sliced  nine-slice: the sprite's borders keep their size, the middle stretches (fillCenter: draw it);
//   Tiled   the sprite repeated at its own size from the bottom left;
//   Filled  a part of it, `fillAmount` of the rectangle: from the `fillOrigin` edge horizontally or
//           vertically, or as a pie slice (Radial360 around the centre starting at the bottom, right, top
//           or left; Radial180 around the middle of that edge; Radial90 around that corner: bottom left,
//           top left, top right, bottom right), clockwise unless fillClockwise is off.
// Border and tile sizes follow the canvas's reference pixels per unit over the sprite's.
// With `alphaHitTestMinimumThreshold` above 0 a touch counts only where the drawn sprite's alpha reaches it,
// so the transparent corners of a round button let touches through.
#include <memory>

#include "engine/event/RaycastFilter.h"
#include "engine/ui/MaskableGraphic.h"

namespace hearth::engine {

class Sprite;

class Image : public MaskableGraphic, public RaycastFilter {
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
    int fillOrigin = 0; // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: see above
    bool fillClockwise = true;
    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f);

    float alphaHitTestMinimumThreshold = 0;

    void buildQuads(std::vector<RendererQuad>& out, const core::Rect& rect) const override;
    bool isRaycastLocationValid(core::Vector2 screenPoint, Camera* camera) override;
    void SetNativeSize() override;

private:
    float unitScale() const; // local units per sprite texel
    RendererRadial radialCut(const core::Rect& rect) const;

    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Simple;
    float fillAmount_ = 1;
};

} // namespace hearth::engine
