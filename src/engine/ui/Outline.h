#pragma once
// Draws its graphic four more times under it, moved by `effectDistance` diagonally each way, in
// `effectColor`: an outline around texts and images.
#include "engine/ui/Shadow.h"

namespace hearth::engine {

class Outline : public Shadow {
public:
    void ModifyQuads(std::vector<RendererQuad>& quads, const Graphic& graphic) override;
};

} // namespace hearth::engine
