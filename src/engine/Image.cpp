/*
 * Turns a sprite and a target rectangle into textured quads in the graphic's local units.
 * buildQuads() chooses a layout from the type, and unitScale() converts sprite texels to local
 * units for tile sizes, slice borders and SetNativeSize(). The quads are white, which leaves the
 * tint the rasteriser multiplies in unchanged. They carry a plain texture pointer and no
 * ownership, so the texture must outlive them.
 */
#include "engine/Image.h"

#include <algorithm>
#include <cmath>

#include "core/ClassBuilder.h"
#include "engine/Canvas.h"
#include "engine/RectTransform.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/WidgetValues.h"

namespace hearth::engine {

void Image::setFillAmount(float f) { fillAmount_ = std::clamp(f, 0.0f, 1.0f); }

// With a canvas reference of 100 and a sprite of 50 pixels per unit, one texel covers 2 local
// units. The reference falls back to 100 when there is no canvas, and without a sprite the scale
// is 1.
float Image::unitScale() const {
    const Canvas* c = canvas();
    const float reference = c ? c->referencePixelsPerUnit() : 100.0f;
    return sprite_ ? reference / sprite_->pixelsPerUnit() : 1.0f;
}

// Quads are appended and `out` is not cleared. An empty or negative rectangle adds nothing, which
// also keeps the divisions by its height below from meeting zero.
void Image::buildQuads(std::vector<RendererQuad>& out, const core::Rect& rect) const {
    const Texture* tex = sprite_ ? sprite_->texture().get() : Texture::white().get();
    const core::Rect uv = sprite_ ? sprite_->uvRect() : core::Rect{0, 0, 1, 1};
    const core::Color white{};
    if (rect.width <= 0 || rect.height <= 0) return;

    // Sliced and Tiled without a sprite end here too, as a plain stretched quad. The tiled and
    // sliced code further down relies on this, since it dereferences sprite_ without checking it.
    if (type_ != Type::Filled && (!sprite_ || type_ == Type::Simple)) {
        core::Rect r = rect;
        if (sprite_ && preserveAspect) {
            const float aspect = sprite_->rect().width / sprite_->rect().height;
            // The side that is too long is shortened and the remainder split evenly. A 200x100
            // sprite in a 300x100 rectangle has aspect 2 against 3, so the width becomes 200 and x
            // moves by 50.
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

    if (type_ == Type::Filled) {
        const bool horizontal = fillMethod == FillMethod::Horizontal;
        core::Rect r = rect, u = uv;
        const float f = fillAmount_;
        if (f <= 0) return;
        // Rectangle and texture coordinates are cut by the same fraction, so the picture is
        // uncovered and not squeezed. For a width of 200, an amount of 0.25 and origin 1, the quad
        // is 50 wide, starts 150 further right and shows the last quarter of the texture range.
        if (horizontal) {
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
        // Rounding up adds a partial tile at the far edge. A width of 250 with tiles of 100 gives
        // 3 columns; the last is 50 wide and takes half of the texture width, so its texels keep
        // their size.
        const int nx = static_cast<int>(std::ceil(rect.width / tileW)), ny = static_cast<int>(std::ceil(rect.height / tileH));
        if (static_cast<long>(nx) * ny > 10000) { // too fine to tile: stretch instead
            out.push_back({rect, tex, uv, white});
            return;
        }
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const float x = rect.x + i * tileW, y = rect.y + j * tileH;
                const float w = std::min(tileW, rect.x + rect.width - x), h = std::min(tileH, rect.y + rect.height - y);
                out.push_back({{x, y, w, h}, tex, {uv.x, uv.y, uv.width * w / tileW, uv.height * h / tileH}, white});
            }
        return;
    }

    // Sliced: borders in local units, shrunk together when the rectangle is smaller than they are.
    const core::Vector4 b = sprite_->border(); // left, bottom, right, top in texels
    float l = b.x * scale, bo = b.y * scale, rr = b.z * scale, t = b.w * scale;
    // Opposite borders shrink by one factor so that they just meet. Borders of 30 and 30 in a
    // width of 40 become 20 each; the middle column is then left without width and is skipped in
    // the loop.
    if (l + rr > rect.width && l + rr > 0) {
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
    // The texture cuts use the unscaled borders in texels, so a border that was shrunk above still
    // shows its whole strip of the sprite.
    const float us[4] = {uv.x, uv.x + b.x / tw, uv.x + uv.width - b.z / tw, uv.x + uv.width};
    const float vs[4] = {uv.y, uv.y + b.y / th, uv.y + uv.height - b.w / th, uv.y + uv.height};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            const float w = xs[i + 1] - xs[i], h = ys[j + 1] - ys[j];
            if (w <= 0 || h <= 0) continue;
            out.push_back({{xs[i], ys[j], w, h}, tex, {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]}, white});
        }
}

// Collapses the anchors onto anchorMin, then sets the size delta to the sprite's size in local
// units: a 64x32 sprite at scale 2 gives 128x64. Nothing changes without a sprite or a rect
// transform.
void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !sprite_) return;
    const float s = unitScale();
    rt->setAnchorMax(rt->anchorMin());
    rt->setSizeDelta({sprite_->rect().width * s, sprite_->rect().height * s});
}

// Enums reach scripts as integers and are clamped on the way in, so the cast yields a declared
// enumerator: a type of 9 becomes Filled. Both sprite properties read and write the same sprite_.
static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Image>(r, "Image", "Engine")
        .base<Graphic>()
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
        .property("fillAmount", &Image::fillAmount, &Image::setFillAmount);
});

} // namespace hearth::engine
