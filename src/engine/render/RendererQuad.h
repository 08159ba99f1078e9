#pragma once
// What a graphic asks the renderer to draw: textured, tinted rectangles in the graphic's own local space.
// A simple image is one quad, a sliced one up to nine, a text one quad holding its laid-out lines.
#include "core/Math.h"
#include "engine/render/RendererAffine.h"

namespace hearth::engine {

class Texture;

// A pie-slice cut of a quad (radially filled images): what lies within `sweep` radians of `start` around
// `centre` (local units) shows; a positive sweep turns counter-clockwise, a negative one clockwise.
struct RendererRadial {
    bool on = false;
    core::Vector2 centre;
    float start = 0;
    float sweep = 0;
};

struct RendererQuad {
    core::Rect local;            // in the graphic's local units
    const Texture* texture;      // null: a solid colour
    core::Rect uv{0, 0, 1, 1};   // texture coordinates of the quad's corners (v upwards)
    core::Color color;           // multiplied with the texels
    RendererRadial radial{};
    // Drawn in `color` alone, not also tinted by the graphic's colour and material (effect copies).
    bool untinted = false;
    // Where the quad's plane lies in the graphic's local space (identity: the same plane). Turned quads,
    // such as a skeleton's pictures on their bones, give their own map here.
    RendererAffine place{};
};

} // namespace hearth::engine
