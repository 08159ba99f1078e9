#pragma once
// The software rasteriser: fills a frame with textured, tinted quads through an affine map, clipped to a
// rectangle, blended over what is there (straight alpha), with the cut-out shaders' holes left out.
#include "core/Math.h"
#include "engine/render/RendererAffine.h"
#include "engine/render/RendererFrame.h"
#include "engine/render/RendererQuad.h"

namespace hearth::engine {

class Material;

struct RendererPaint {
    core::Color tint;                 // multiplies the quad's own colour
    const Material* material = nullptr;
    RendererAffine toCanvas;          // quad-local -> canvas-local, for the cut-out shaders
};

class RendererRaster {
public:
    // `clip` in screen pixels (origin at the bottom left).
    static void drawQuad(RendererFrame& frame, const RendererQuad& quad, const RendererAffine& toScreen,
                         const core::Rect& clip, const RendererPaint& paint);
    static void fillRect(RendererFrame& frame, const core::Rect& screenRect, core::Color c);
};

} // namespace hearth::engine
