#pragma once
// What a graphic asks the renderer to draw: textured, tinted rectangles in the graphic's own local space.
// A simple image is one quad, a sliced one up to nine, a text one quad holding its laid-out lines.
#include "core/Math.h"

namespace hearth::engine {

class Texture;

struct RendererQuad {
    core::Rect local;            // in the graphic's local units
    const Texture* texture;      // null: a solid colour
    core::Rect uv{0, 0, 1, 1};   // texture coordinates of the quad's corners (v upwards)
    core::Color color;           // multiplied with the texels
};

} // namespace hearth::engine
