#pragma once
// The software renderer: draws what the game shows into a screen-sized RGBA frame. For each camera, lowest
// depth first: its background (solid colour clear flags), the sprite renderers and text meshes in front of
// it (by sorting order, farthest first), then the canvases it hosts; last the overlay canvases. Canvases
// draw in the order the event system hits them in reverse (RendererDrawList), with masks as clip
// rectangles and the built-in shaders' cut-outs.
//
// Nothing renders by itself: the app calls presentTo() in the frame's render phase when there is a window,
// and a screenshot (renderedFrame()) or a test (render(), frame()) draws a frame when it needs one. Cameras
// with a target texture draw into it first, and not onto the screen.
#include "engine/render/RendererFrame.h"

namespace hearth::engine {

class Camera;
class PlatformBackend;

class Renderer {
public:
    static Renderer& instance();

    // Draws the current scene into the frame (sized to the screen) and returns it.
    const RendererFrame& render();
    // Draws what `camera` sees into its target texture (RenderTexture.h); nothing when it has none.
    void renderToTexture(Camera& camera);
    // render(), then hands the frame to the platform to show.
    void presentTo(PlatformBackend& platform);
    // The frame of the frame in progress: drawn now unless it was drawn already in this frame (by the
    // window's render phase), so a screenshot never draws twice and a run without a window draws only the
    // frames a capture asks for.
    const RendererFrame& renderedFrame();
    // The last frame rendered (empty before the first).
    const RendererFrame& frame() const { return frame_; }
    long framesRendered() const { return rendered_; }

private:
    Renderer() = default;
    RendererFrame frame_;
    RendererFrame offscreen_;
    long rendered_ = 0;
    long renderedAtFrame_ = -1; // Time::frameCount of the last render
};

} // namespace hearth::engine
