#pragma once
// Draws a copy of its graphic under it, moved by `effectDistance` (local units), in `effectColor` (its
// alpha times the graphic's, with useGraphicAlpha).
#include "engine/ui/BaseMeshEffect.h"

namespace hearth::engine {

class Shadow : public BaseMeshEffect {
public:
    core::Color effectColor{0, 0, 0, 0.5f};
    core::Vector2 effectDistance{1, -1};
    bool useGraphicAlpha = true;

    void ModifyQuads(std::vector<RendererQuad>& quads, const Graphic& graphic) override;

protected:
    // Copies of `source` moved by each offset, drawn before `quads`' own.
    void addCopies(std::vector<RendererQuad>& quads, const Graphic& graphic, const core::Vector2* offsets, int count) const;
};

} // namespace hearth::engine
