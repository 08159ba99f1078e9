/*
 * Registers the base component under the script name "Renderer", which is not the C++ class
 * Renderer that draws the frame.
 */
#include "engine/render/RendererComponent.h"

#include "core/ClassBuilder.h"

namespace hearth::engine {

static const core::Registration registration([](core::TypeRegistry& r) {
    // material and sharedMaterial are two names for one field, so setting either changes both.
    core::ClassBuilder<RendererComponent>(r, "Renderer", "Engine")
        .base<Behaviour>()
        .constructor<>()
        .field("material", &RendererComponent::material)
        .field("sharedMaterial", &RendererComponent::material)
        .field("sortingOrder", &RendererComponent::sortingOrder)
        .field("sortingLayerName", &RendererComponent::sortingLayerName)
        // Nothing of this kind reaches the 2D renderer's frame.
        .property("isVisible", +[](RendererComponent&) { return false; });
});

} // namespace hearth::engine
