/*
 * Holds the pixel buffer the renderer draws into: sizing, filling, reading one pixel and copying
 * the whole out as a texture.
 */
#include "engine/render/RendererFrame.h"

#include <algorithm>

#include "engine/asset/Texture2D.h"

namespace hearth::engine {

void RendererFrame::resize(int w, int h) {
    // A negative size becomes 0 and leaves the buffer empty.
    width = std::max(0, w);
    height = std::max(0, h);
    // Earlier content is lost, even at an unchanged size. The cast comes first so that the product
    // is not computed in int.
    pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
}

void RendererFrame::clear(core::Color c) {
    // Adding 0.5 rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
    auto b = [](float f) { return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255 + 0.5f); };
    const std::uint8_t px[4] = {b(c.r), b(c.g), b(c.b), b(c.a)};
    for (std::size_t i = 0; i < pixels.size(); i += 4) std::copy(px, px + 4, pixels.begin() + static_cast<long>(i));
}

core::Color RendererFrame::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // In a frame 10 wide, (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

std::shared_ptr<Texture> RendererFrame::toTexture() const {
    // An empty frame gives null, so callers must check.
    if (width <= 0 || height <= 0) return nullptr;
    auto t = std::make_shared<Texture2D>(width, height);
    t->setPixels(width, height, pixels);
    return t;
}

} // namespace hearth::engine
