#pragma once
// The renderer base scripts name "Renderer": a component that draws its object, with its material, sorting
// order and layer, and an enabled flag. The 2D renderer draws sprites, text meshes and canvases (each their
// own component); a renderer of this kind, and the skinned mesh renderer built on it, only holds its state.
#include <memory>
#include <string>

#include "engine/asset/Material.h"
#include "engine/object/Behaviour.h"

namespace hearth::engine {

class RendererComponent : public Behaviour {
public:
    std::shared_ptr<Material> material;
    int sortingOrder = 0;
    std::string sortingLayerName = "Default";
};

} // namespace hearth::engine
