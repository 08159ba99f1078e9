/*
 * Adds four shifted copies of the graphic's quads through the inherited addCopies.
 */
#include "engine/ui/Outline.h"

#include "core/ClassBuilder.h"

namespace hearth::engine {

void Outline::ModifyQuads(std::vector<RendererQuad>& quads, const Graphic& graphic) {
    const core::Vector2 d = effectDistance;
    // A distance of (1, -1) gives (1, -1), (1, 1), (-1, -1) and (-1, 1).
    const core::Vector2 offsets[4] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
    addCopies(quads, graphic, offsets, 4);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Outline>(r, "Outline", "Engine").base<Shadow>().constructor<>();
});

} // namespace hearth::engine
