/*
 * Lays a string out as one textured quad inside the graphic's rectangle. buildQuads gathers
 * everything that affects the rendered text into a Key, renders again only when that key differs
 * from the cached one, then places the texture by alignment and cuts it if it is too tall. The
 * preferred sizes go through the same style conversion but only measure, leaving the cache alone.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "core/ClassBuilder.h"
#include "engine/asset/Font.h"
#include "engine/asset/Texture.h"
#include "engine/asset/ValueConversions.h"
#include "engine/render/RendererText.h"

namespace hearth::engine {

namespace {
RendererTextStyle styleOf(const Font* font, int size, int style, int align, float wrap, float spacing, bool rich) {
    RendererTextStyle s;
    s.font = const_cast<Font*>(font);
    s.size = size;
    // Style 3 is bold and italic together, so it sets both flags.
    s.bold = style == 1 || style == 3;
    s.italic = style == 2 || style == 3;
    // Anchors count row by row in threes, so the remainder is the column: 5 gives column 2. The
    // row does not matter to rendering; buildQuads applies it when placing the quad.
    s.horizontalAlign = align % 3;
    s.wrapWidth = wrap;
    s.lineSpacing = spacing;
    s.richText = rich;
    return s;
}
} // namespace

Text::Key Text::keyFor(float wrapWidth) const {
    return {text_, font_.get(), fontSize_, static_cast<int>(fontStyle), static_cast<int>(alignment), wrapWidth, lineSpacing,
            supportRichText};
}

float Text::preferredWidth() const {
    // A wrap width of 0 means no wrapping, so this is the width the text would take if the
    // rectangle did not limit it.
    const Key k = keyFor(0);
    return RendererText::measure(text_, styleOf(k.font, k.size, k.style, k.align, 0, k.spacing, k.rich)).x;
}

float Text::preferredHeight() const {
    const Key k = keyFor(0);
    return RendererText::measure(text_, styleOf(k.font, k.size, k.style, k.align, 0, k.spacing, k.rich)).y;
}

void Text::buildQuads(std::vector<RendererQuad>& out, const core::Rect& rect) const {
    if (text_.empty()) return;
    // The minimum of 1 keeps a rectangle of zero width from passing 0, which would turn wrapping
    // off.
    const Key key = keyFor(horizontalOverflow == Overflow::Wrap ? std::max(1.0f, rect.width) : 0);
    // Comparing whole keys means that fields such as alignment can be assigned directly, with no
    // call to drop the cache. A missing texture is tried again on each build.
    if (!(key == cachedKey_) || !cached_) {
        cachedKey_ = key;
        cached_ = RendererText::render(text_, styleOf(key.font, key.size, key.style, key.align, key.wrap, key.spacing, key.rich),
                                       cachedSize_);
    }
    if (!cached_) return;
    const int a = static_cast<int>(alignment);
    const int column = a % 3, row = a / 3;
    const float w = cachedSize_.x, h = cachedSize_.y;
    const float x = column == 0 ? rect.x : column == 1 ? rect.x + (rect.width - w) / 2 : rect.x + rect.width - w;
    // y points up, so the top row starts at the upper edge less the text's height. Centred text of
    // 60 by 20 in a 100 by 40 rectangle at the origin lands at 20, 10.
    const float y = row == 0 ? rect.y + rect.height - h : row == 1 ? rect.y + (rect.height - h) / 2 : rect.y;
    if (verticalOverflow == Overflow::Wrap && h > rect.height) {
        // Truncated: the lines from the top that fit, cut at the rectangle's bottom edge.
        if (rect.height <= 0) return;
        // The quad and the texture are cut by the same share, so the glyphs are not squashed. Text
        // 80 high in a rectangle of 60 keeps 0.75, taken from 0.25 upwards in the texture,
        // whatever the row.
        const float keep = rect.height / h;
        out.push_back({{x, rect.y, w, rect.height}, cached_.get(), {0, 1 - keep, 1, keep}, core::Color{}});
        return;
    }
    out.push_back({{x, y, w, h}, cached_.get(), {0, 0, 1, 1}, core::Color{}});
}

// The clamps keep script numbers inside the enums; an alignment of at most 8 also keeps the row in
// buildQuads within 0 to 2.
static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Text>(r, "Text", "Engine")
        .base<MaskableGraphic>()
        .constructor<>()
        .property("text", &Text::text, +[](Text& t, const core::Value& v) { t.setText(v.isNil() ? std::string() : v.isText() ? v.asText() : v.toString()); })
        .property("font", +[](Text& t) { return t.font(); },
                  +[](Text& t, const core::Value& v) { t.setFont(fontFromValue(v, "Text.font")); })
        .property("fontSize", &Text::fontSize, &Text::setFontSize)
        .property("fontStyle", +[](Text& t) { return static_cast<int>(t.fontStyle); },
                  +[](Text& t, int s) { t.fontStyle = static_cast<Text::Style>(std::clamp(s, 0, 3)); })
        .property("alignment", +[](Text& t) { return static_cast<int>(t.alignment); },
                  +[](Text& t, int a) { t.alignment = static_cast<Text::Anchor>(std::clamp(a, 0, 8)); })
        .field("lineSpacing", &Text::lineSpacing)
        .property("horizontalOverflow", +[](Text& t) { return static_cast<int>(t.horizontalOverflow); },
                  +[](Text& t, int o) { t.horizontalOverflow = o == 1 ? Text::Overflow::Overflow : Text::Overflow::Wrap; })
        .property("verticalOverflow", +[](Text& t) { return static_cast<int>(t.verticalOverflow); },
                  +[](Text& t, int o) { t.verticalOverflow = o == 1 ? Text::Overflow::Overflow : Text::Overflow::Wrap; })
        .field("supportRichText", &Text::supportRichText)
        .property("preferredWidth", &Text::preferredWidth)
        .property("preferredHeight", &Text::preferredHeight);
});

} // namespace hearth::engine
