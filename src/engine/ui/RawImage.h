#pragma once
// Draws a texture (the image cache's downloads, a screen capture) over its rectangle, showing the part
// of it that `uvRect` names (in texture coordinates, v upwards; the whole texture by default).
#include <memory>

#include "engine/ui/MaskableGraphic.h"

namespace hearth::engine {

class Texture;

class RawImage : public MaskableGraphic {
public:
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    void setTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
    core::Rect uvRect() const { return uvRect_; }
    void setUvRect(core::Rect r) { uvRect_ = r; }

    void buildQuads(std::vector<RendererQuad>& out, const core::Rect& rect) const override;
    // The rectangle's size becomes the shown part's size in texels.
    void SetNativeSize() override;

private:
    std::shared_ptr<Texture> texture_;
    core::Rect uvRect_{0, 0, 1, 1};
};

} // namespace hearth::engine
