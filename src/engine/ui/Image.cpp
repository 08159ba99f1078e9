/*
 * Turns a sprite and a rectangle into textured quads, one branch for each image type, and uses the
 * same quads to test touches against the sprite's alpha. Simple, horizontal and vertical images
 * need one quad, tiles need one per repeat, and a sliced image needs up to nine. Radial fills send
 * the whole rectangle with a cut that describes the visible slice. Quads are left white here,
 * without the graphic's colour. Sizes that come from the sprite are turned into local units by one
 * shared scale.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "core/ClassBuilder.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture.h"
#include "engine/asset/ValueConversions.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/RectTransformUtility.h"
#include "engine/ui/Canvas.h"

namespace hearth::engine {

void Image::setFillAmount(float f) { fillAmount_ = std::clamp(f, 0.0f, 1.0f); }

float Image::unitScale() const {
    const Canvas* c = canvas();
    const float reference = c ? c->referencePixelsPerUnit() : 100.0f;
    // A canvas reference of 100 with a sprite of 50 pixels per unit gives 2 local units per texel.
    // With no canvas the reference is 100, and with no sprite the scale is 1.
    return sprite_ ? reference / sprite_->pixelsPerUnit() : 1.0f;
}

void Image::buildQuads(std::vector<RendererQuad>& out, const core::Rect& rect) const {
    const Texture* tex = sprite_ ? sprite_->texture().get() : Texture::white().get();
    const core::Rect uv = sprite_ ? sprite_->uvRect() : core::Rect{0, 0, 1, 1};
    const core::Color white{};
    if (rect.width <= 0 || rect.height <= 0) return;

    // Without a sprite, the sliced and tiled types are drawn as a plain rectangle as well. The
    // tiled and sliced code further down relies on this, as it uses the sprite without checking
    // it.
    if (type_ != Type::Filled && (!sprite_ || type_ == Type::Simple)) {
        core::Rect r = rect;
        if (sprite_ && preserveAspect) {
            const float aspect = sprite_->rect().width / sprite_->rect().height;
            // The rectangle is wider than the sprite's shape, so the width shrinks. A square
            // sprite in a 200x100 rectangle becomes 100x100, moved 50 to the right to stay
            // centred.
            if (r.width / r.height > aspect) {
                const float w = r.height * aspect;
                r.x += (r.width - w) / 2;
                r.width = w;
            } else {
                const float h = r.width / aspect;
                r.y += (r.height - h) / 2;
                r.height = h;
            }
        }
        out.push_back({r, tex, uv, white});
        return;
    }

    if (type_ == Type::Filled && fillMethod != FillMethod::Horizontal && fillMethod != FillMethod::Vertical) {
        if (fillAmount_ <= 0) return;
        // The geometry and texture coordinates stay whole; the fill amount acts through the sweep
        // angle of the cut.
        out.push_back({rect, tex, uv, white, radialCut(rect)});
        return;
    }

    if (type_ == Type::Filled) {
        const bool horizontal = fillMethod == FillMethod::Horizontal;
        core::Rect r = rect, u = uv;
        const float f = fillAmount_;
        if (f <= 0) return;
        if (horizontal) {
            // Rectangle and texture shrink by the same fraction, so the picture is cropped and not
            // squeezed. A fill of 0.25 on a 200 wide rectangle leaves 50 units, starting 150 in
            // when the origin is the right side.
            const float w = r.width * f, uw = u.width * f;
            if (fillOrigin == 1) {
                r.x += r.width - w;
                u.x += u.width - uw;
            }
            r.width = w;
            u.width = uw;
        } else {
            const float h = r.height * f, uh = u.height * f;
            if (fillOrigin == 1 && fillMethod == FillMethod::Vertical) {
                r.y += r.height - h;
                u.y += u.height - uh;
            }
            r.height = h;
            u.height = uh;
        }
        out.push_back({r, tex, u, white});
        return;
    }

    const float scale = unitScale();
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    if (type_ == Type::Tiled) {
        const float tileW = sprite_->rect().width * scale, tileH = sprite_->rect().height * scale;
        if (tileW <= 0 || tileH <= 0) return;
        // Rounded up so that a partial tile covers the remainder: 250 units with 100 unit tiles
        // need 3 columns.
        const int nx = static_cast<int>(std::ceil(rect.width / tileW)), ny = static_cast<int>(std::ceil(rect.height / tileH));
        // Each tile is a quad of its own, so the limit bounds how many one image can produce. The
        // product is taken as long to widen it before the comparison.
        if (static_cast<long>(nx) * ny > 10000) { // too fine to tile: stretch instead
            out.push_back({rect, tex, uv, white});
            return;
        }
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const float x = rect.x + i * tileW, y = rect.y + j * tileH;
                // Tiles at the right and top edges are cut to what is left, and their texture
                // range is cut in proportion. In the 250 unit example the third tile is 50 wide
                // and shows the left half of the sprite.
                const float w = std::min(tileW, rect.x + rect.width - x), h = std::min(tileH, rect.y + rect.height - y);
                out.push_back({{x, y, w, h}, tex, {uv.x, uv.y, uv.width * w / tileW, uv.height * h / tileH}, white});
            }
        return;
    }

    // Sliced: borders in local units, shrunk together when the rectangle is smaller than they are.
    const core::Vector4 b = sprite_->border(); // left, bottom, right, top in texels
    float l = b.x * scale, bo = b.y * scale, rr = b.z * scale, t = b.w * scale;
    if (l + rr > rect.width && l + rr > 0) {
        // Both borders shrink by one factor and then exactly fill the width, leaving no middle.
        // Borders of 30 and 30 in a 40 wide rectangle become 20 and 20.
        const float k = rect.width / (l + rr);
        l *= k;
        rr *= k;
    }
    if (bo + t > rect.height && bo + t > 0) {
        const float k = rect.height / (bo + t);
        bo *= k;
        t *= k;
    }
    const float xs[4] = {rect.x, rect.x + l, rect.x + rect.width - rr, rect.x + rect.width};
    const float ys[4] = {rect.y, rect.y + bo, rect.y + rect.height - t, rect.y + rect.height};
    // Borders are divided by the size of the whole texture, since the sprite may be just a part of
    // it. These cuts use the original borders, so shrunken borders still show their full artwork,
    // squeezed.
    const float us[4] = {uv.x, uv.x + b.x / tw, uv.x + uv.width - b.z / tw, uv.x + uv.width};
    const float vs[4] = {uv.y, uv.y + b.y / th, uv.y + uv.height - b.w / th, uv.y + uv.height};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            const float w = xs[i + 1] - xs[i], h = ys[j + 1] - ys[j];
            // A border of zero, or a middle squeezed out by the borders, gives an empty cell that
            // needs no quad.
            if (w <= 0 || h <= 0) continue;
            out.push_back({{xs[i], ys[j], w, h}, tex, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, white});
        }
}

// Describes the visible slice as a centre, a start angle and a signed sweep, in radians. Angle 0
// points right and positive angles turn counter-clockwise, so a clockwise fill has a negative
// sweep.
RendererRadial Image::radialCut(const core::Rect& r) const {
    constexpr float kPi = 3.14159265f;
    // Brings out-of-range origins, negative ones included, into 0 to 3 before they index the
    // tables: 5 becomes 1 and -1 becomes 3.
    const int origin = ((fillOrigin % 4) + 4) % 4;
    const float cw = fillClockwise ? -1.0f : 1.0f;
    const float x0 = r.x, x1 = r.x + r.width, y0 = r.y, y1 = r.y + r.height, cx = r.x + r.width / 2, cy = r.y + r.height / 2;
    RendererRadial cut;
    cut.on = true;
    switch (fillMethod) {
    case FillMethod::Radial360: {
        const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi}; // bottom, right, top, left
        cut.centre = {cx, cy};
        // Both directions start at the same angle here. Origin 0 with a clockwise fill of 0.25
        // goes from the bottom to the left side.
        cut.start = starts[origin];
        cut.sweep = cw * 2 * kPi * fillAmount_;
        break;
    }
    case FillMethod::Radial180: {
        // Around the middle of the origin edge, over the half facing away from it.
        const core::Vector2 centres[4] = {{cx, y0}, {x0, cy}, {cx, y1}, {x1, cy}};
        const float cwStart[4] = {kPi, kPi / 2, 0, -kPi / 2};
        cut.centre = centres[origin];
        // The half circle begins at one end when clockwise and at the other end otherwise. From
        // the bottom edge, clockwise starts at the left and passes over the top; counter-clockwise
        // starts at the right.
        cut.start = fillClockwise ? cwStart[origin] : cwStart[origin] - kPi;
        cut.sweep = cw * kPi * fillAmount_;
        break;
    }
    default: { // Radial90, around the origin corner
        const core::Vector2 corners[4] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
        const float cwStart[4] = {kPi / 2, 0, -kPi / 2, kPi};
        cut.centre = corners[origin];
        // The two directions start on different edges of the corner. At the bottom left, clockwise
        // runs from straight up towards the right, and counter-clockwise from the right upwards; a
        // fill of 0.5 stops at 45 degrees either way.
        cut.start = fillClockwise ? cwStart[origin] : cwStart[origin] - kPi / 2;
        cut.sweep = cw * kPi / 2 * fillAmount_;
        break;
    }
    }
    return cut;
}

bool Image::isRaycastLocationValid(core::Vector2 sp, Camera* camera) {
    // With no threshold or no sprite, the alpha has no say and the point is accepted.
    if (alphaHitTestMinimumThreshold <= 0 || !sprite_) return true;
    RectTransform* rt = rectTransform();
    if (!rt) return true;
    const auto local = RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, sp, camera);
    if (!local) return false;
    // The texel under the point, found the way it is drawn.
    std::vector<RendererQuad> quads;
    buildQuads(quads, rt->rect());
    // Searched from the last quad back, so that where quads meet or overlap the one drawn on top
    // decides.
    for (auto it = quads.rbegin(); it != quads.rend(); ++it) {
        const core::Rect& q = it->local;
        if (!q.contains(*local) || !it->texture || q.width <= 0 || q.height <= 0) continue;
        const float u = it->uv.x + (local->x - q.x) / q.width * it->uv.width;
        const float v = it->uv.y + (local->y - q.y) / q.height * it->uv.height;
        const Texture& t = *it->texture;
        // The clamp matters on the far edge, where a coordinate of 1 would give a column one past
        // the last.
        const int x = std::clamp(static_cast<int>(u * t.width()), 0, t.width() - 1);
        const int y = std::clamp(static_cast<int>(v * t.height()), 0, t.height() - 1);
        return t.getPixel(x, y).a >= alphaHitTestMinimumThreshold;
    }
    // No quad covers the point, for example in the empty bands beside a sprite that keeps its
    // aspect, so the touch is refused.
    return false;
}

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite_) return;
    const float s = unitScale();
    // Joining the anchors makes the size delta the actual size. A 64x32 sprite at 2 units per
    // texel then gives a 128x64 rectangle.
    rt->setAnchorMax(rt->anchorMin());
    rt->setSizeDelta({sprite_->rect().width * s, sprite_->rect().height * s});
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Image>(r, "Image", "Engine")
        .base<MaskableGraphic>()
        .constructor<>()
        .property("sprite", +[](Image& i) { return i.sprite(); },
                  +[](Image& i, const core::Value& v) { i.setSprite(spriteFromValue(v, "Image.sprite")); })
        .property("overrideSprite", +[](Image& i) { return i.sprite(); },
                  +[](Image& i, const core::Value& v) { i.setSprite(spriteFromValue(v, "Image.overrideSprite")); })
        .property("type", +[](Image& i) { return static_cast<int>(i.type()); },
                  +[](Image& i, int t) { i.setType(static_cast<Image::Type>(std::clamp(t, 0, 3))); })
        .field("preserveAspect", &Image::preserveAspect)
        .field("fillCenter", &Image::fillCenter)
        .property("fillMethod", +[](Image& i) { return static_cast<int>(i.fillMethod); },
                  +[](Image& i, int m) { i.fillMethod = static_cast<Image::FillMethod>(std::clamp(m, 0, 4)); })
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillClockwise", &Image::fillClockwise)
        .field("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold)
        .property("fillAmount", &Image::fillAmount, &Image::setFillAmount);
});

} // namespace hearth::engine
