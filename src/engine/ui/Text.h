#pragma once
// A text label: `text` drawn in `font` (DejaVu Sans when none is set) at `fontSize` pixels per canvas
// unit, in its colour, placed in its rectangle by `alignment` (upper left ... lower right). With horizontal
// overflow Wrap the lines break to the rectangle's width; with Overflow they run on. With vertical overflow
// Wrap (truncate) what does not fit below the rectangle is cut off; with Overflow it shows. The drawn lines
// are cached until the text or its look changes.
#include <memory>
#include <string>

#include "engine/ui/MaskableGraphic.h"

namespace hearth::engine {

class Font;
class Texture;

class Text : public MaskableGraphic {
public:
    enum class Anchor { UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
    enum class Overflow { Wrap = 0, Overflow = 1 };
    enum class Style { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    const std::shared_ptr<Font>& font() const { return font_; }
    void setFont(std::shared_ptr<Font> f) { font_ = std::move(f); }
    int fontSize() const { return fontSize_; }
    void setFontSize(int s) { fontSize_ = s < 1 ? 1 : s; }
    Style fontStyle = Style::Normal;
    Anchor alignment = Anchor::UpperLeft;
    float lineSpacing = 1;
    Overflow horizontalOverflow = Overflow::Wrap;
    Overflow verticalOverflow = Overflow::Wrap;
    bool supportRichText = true;

    // The size the text takes without wrapping.
    float preferredWidth() const;
    float preferredHeight() const;

    void buildQuads(std::vector<RendererQuad>& out, const core::Rect& rect) const override;

private:
    struct Key {
        std::string text;
        const Font* font = nullptr;
        int size = 0, style = 0, align = 0;
        float wrap = 0, spacing = 0;
        bool rich = false;
        bool operator==(const Key&) const = default;
    };
    Key keyFor(float wrapWidth) const;

    std::string text_;
    std::shared_ptr<Font> font_;
    int fontSize_ = 14;
    mutable Key cachedKey_;
    mutable std::shared_ptr<Texture> cached_;
    mutable core::Vector2 cachedSize_;
};

} // namespace hearth::engine
