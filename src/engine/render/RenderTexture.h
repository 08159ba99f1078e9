#pragma once
// An off-screen picture a camera draws into: a camera whose targetTexture is set draws its background and the
// sprite renderers and text meshes in front of it into the texture, at the texture's size, instead of onto
// the screen (its viewport rectangle then is a part of the texture). The software renderer does that every
// frame it renders, and Camera.Render() does it at once. The texture is a Texture like any other: raw images
// show it and scripts read its pixels. Canvases hosted by such a camera are not drawn into it.
#include "engine/asset/Texture.h"

namespace hearth::engine {

class RenderTexture : public Texture {
public:
    // Throws core::Error for a size that is not positive or too large.
    RenderTexture(int width, int height, int depth = 24) : Texture(width, height), depth(depth) {}

    int depth;
    bool created = true;
};

} // namespace hearth::engine
