#pragma once
// The kind of texture pictures load as and scripts make (Texture2D.New(w, h)): a Texture whose pixels
// scripts may read, write and encode.
#include "engine/asset/Texture.h"

namespace hearth::engine {

class Texture2D : public Texture {
public:
    Texture2D() = default;
    Texture2D(int width, int height) : Texture(width, height) {}
};

} // namespace hearth::engine
