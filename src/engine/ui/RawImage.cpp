/*
 * Stretches the chosen part of a texture over the rectangle as a single quad, and can size the
 * rectangle to that part.
 */
#include "engine/ui/RawImage.h"

#include <cmath>

#include "core/ClassBuilder.h"
#include "engine/asset/Texture.h"
#include "engine/asset/ValueConversions.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/RectValue.h"

namespace hearth::engine {

void RawImage::buildQuads(std::vector<RendererQuad>& out, const core::Rect& rect) const {
    if (rect.width <= 0 || rect.height <= 0) return;
    // Without a texture the white one stands in, with the full 0 to 1 range, as uvRect_ applies to
    // a set texture.
    const Texture* t = texture_ ? texture_.get() : Texture::white().get();
    out.push_back({rect, t, texture_ ? uvRect_ : core::Rect{0, 0, 1, 1}, core::Color{}});
}

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!rt || !texture_) return;
    // The anchors are joined first so that sizeDelta is the whole size. A 256 by 128 texture with
    // a uvRect 0.5 wide and 1 high gives 128 by 128.
    rt->setAnchorMax(rt->anchorMin());
    rt->setSizeDelta({std::round(texture_->width() * uvRect_.width), std::round(texture_->height() * uvRect_.height)});
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<RawImage>(r, "RawImage", "Engine")
        .base<MaskableGraphic>()
        .constructor<>()
        .property("texture", +[](RawImage& i) { return i.texture(); },
                  +[](RawImage& i, const core::Value& v) { i.setTexture(textureFromValue(v, "RawImage.texture")); })
        .property("uvRect", +[](RawImage& i) { return std::make_shared<RectValue>(i.uvRect()); },
                  +[](RawImage& i, const core::Value& v) { i.setUvRect(rectFromValue(v, "RawImage.uvRect")); });
});

} // namespace hearth::engine
