#pragma once
// A component that changes what the graphic on its object draws (shadows, outlines). The renderer hands
// each effect that is on, in component order, the graphic's quads to change.
#include <vector>

#include "engine/ui/UIBehaviour.h"
#include "engine/render/RendererQuad.h"

namespace hearth::engine {

class Graphic;

class BaseMeshEffect : public UIBehaviour {
public:
    virtual void ModifyQuads(std::vector<RendererQuad>& quads, const Graphic& graphic) = 0;
};

} // namespace hearth::engine
