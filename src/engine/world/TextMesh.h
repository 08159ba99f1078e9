#pragma once
// Text in the world: `text` drawn at `fontSize` pixels (the font's, DejaVu Sans by default), each font
// pixel `characterSize` / 100 world units, anchored on the object's position by `anchor` (upper left ...
// lower right), its lines aligned by `alignment` (0 left, 1 centre, 2 right), tinted by `color`.
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/render/RendererQuad.h"

namespace hearth::engine {

class Font;
class Texture;

class TextMesh : public Behaviour {
public:
    std::string text;
    int fontSize = 14;
    float characterSize = 1;
    float lineSpacing = 1;
    int anchor = 0;    // 0 upper left ... 8 lower right
    int alignment = 0; // 0 left, 1 centre, 2 right
    core::Color color;
    int sortingOrder = 0;
    const std::shared_ptr<Font>& font() const { return font_; }
    void setFont(std::shared_ptr<Font> f) { font_ = std::move(f); }

    void buildQuads(std::vector<RendererQuad>& out) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Font> font_;
    mutable std::string cachedText_;
    mutable int cachedSize_ = 0, cachedAlign_ = -1;
    mutable float cachedSpacing_ = 0;
    mutable const Font* cachedFont_ = nullptr;
    mutable std::shared_ptr<Texture> cached_;
    mutable core::Vector2 cachedPixels_;
};

} // namespace hearth::engine
