#pragma once
// A finished frame: RGBA, 4 bytes a pixel, the top row first (as PlatformBackend::present takes it).
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Math.h"
#include "engine/platform/PlatformBackend.h"

namespace hearth::engine {

class Texture;

struct RendererFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    void resize(int w, int h);
    void clear(core::Color c);
    // (x, y) from the top left, as a screenshot is read; outside the frame reads transparent black.
    core::Color pixel(int x, int y) const;
    // The same from the bottom left, as screen positions are given.
    core::Color pixelAtScreen(int x, int y) const { return pixel(x, height - 1 - y); }
    PlatformFrame view() const { return {pixels.data(), width, height, width * 4}; }
    // A copy as a texture (for a screenshot to encode).
    std::shared_ptr<Texture> toTexture() const;
};

} // namespace hearth::engine
