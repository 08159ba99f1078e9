/*
 * Renders the text into one texture, keeps it, and places it in the world as a single quad.
 * buildQuads renders again only when an input of the picture has changed; character size, anchor
 * and colour affect just the quad, so they are read afresh on each call.
 */
#include "engine/world/TextMesh.h"

#include <algorithm>

#include "core/ClassBuilder.h"
#include "engine/asset/Font.h"
#include "engine/asset/Texture.h"
#include "engine/asset/ValueConversions.h"
#include "engine/render/RendererText.h"
#include "engine/world/SpriteRenderer.h"

namespace hearth::engine {

// Text meshes share the sprite renderers' list of world drawables.
void TextMesh::OnEnable() { SpriteRenderer::addDrawable(this); }
void TextMesh::OnDisable() { SpriteRenderer::removeDrawable(this); }
void TextMesh::OnDestroy() { SpriteRenderer::removeDrawable(this); }

void TextMesh::buildQuads(std::vector<RendererQuad>& out) const {
    if (text.empty()) return;
    // A null cached_ also leads here, so a render that gave no texture is tried again on the next
    // call.
    if (!cached_ || cachedText_ != text || cachedSize_ != fontSize || cachedAlign_ != alignment ||
        cachedSpacing_ != lineSpacing || cachedFont_ != font_.get()) {
        RendererTextStyle style;
        style.font = font_.get();
        // Out-of-range values are limited for the renderer only. The cache keeps the fields as
        // set, so the comparison above still matches next time.
        style.size = std::max(1, fontSize);
        style.horizontalAlign = std::clamp(alignment, 0, 2);
        style.lineSpacing = lineSpacing;
        cached_ = RendererText::render(text, style, cachedPixels_);
        cachedText_ = text;
        cachedSize_ = fontSize;
        cachedAlign_ = alignment;
        cachedSpacing_ = lineSpacing;
        cachedFont_ = font_.get();
    }
    if (!cached_) return;
    // With characterSize 1, a picture of 200 by 50 pixels measures 2 by 0.5 world units.
    const float unit = characterSize / 100.0f;
    const float w = cachedPixels_.x * unit, h = cachedPixels_.y * unit;
    // The anchor counts row by row, three to a row: 5 gives column 2 and row 1, so x is -w and y
    // is -h / 2, the middle of the right edge.
    const int column = std::clamp(anchor, 0, 8) % 3, row = std::clamp(anchor, 0, 8) / 3;
    const float x = column == 0 ? 0 : column == 1 ? -w / 2 : -w;
    const float y = row == 0 ? -h : row == 1 ? -h / 2 : 0;
    out.push_back({{x, y, w, h}, cached_.get(), {0, 0, 1, 1}, color});
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<TextMesh>(r, "TextMesh", "Engine")
        .base<Behaviour>()
        .constructor<>()
        .field("text", &TextMesh::text)
        .field("fontSize", &TextMesh::fontSize)
        .field("characterSize", &TextMesh::characterSize)
        .field("lineSpacing", &TextMesh::lineSpacing)
        .field("anchor", &TextMesh::anchor)
        .field("alignment", &TextMesh::alignment)
        .field("color", &TextMesh::color)
        .field("sortingOrder", &TextMesh::sortingOrder)
        .property("font", +[](TextMesh& t) { return t.font(); },
                  +[](TextMesh& t, const core::Value& v) { t.setFont(fontFromValue(v, "TextMesh.font")); });
});

} // namespace hearth::engine
