#pragma once
// The user interface in drawing order: every graphic that is on, under a canvas that is on, back to front,
// with where it lands on the screen and the clip rectangle its masks give it. The renderer draws it in this
// order and the event system hits it in the reverse one, so what is seen on top is what takes a touch.
//
// Order: canvases seen through a camera first (by the camera's depth, then sorting order), then overlay
// canvases (by sorting order); within a canvas, hierarchy order, a parent before its children. A nested
// canvas that overrides sorting is a layer of its own. Built anew on each call: it reflects the scene as it
// is at that moment.
#include <vector>

#include "core/Math.h"
#include "engine/render/RendererAffine.h"

namespace hearth::engine {

class Camera;
class Canvas;
class Graphic;

struct RendererDrawItem {
    Graphic* graphic = nullptr;
    Canvas* layer = nullptr;     // the canvas whose layer it is drawn in
    Camera* camera = nullptr;    // null: an overlay
    core::Rect rect;             // the graphic's local rectangle
    RendererAffine toScreen;     // local -> screen pixels (origin at the bottom left)
    RendererAffine toCanvas;     // local -> local units of its nearest canvas
    core::Rect clip;             // screen clip from masks above it
    bool clipped = false;
    bool visible = true;         // false for a mask's graphic that does not show
    int sortingOrder = 0;
    int depth = 0;               // position in the list, back first
};

class RendererDrawList {
public:
    // Lays the root canvases out and collects the items.
    static void build(std::vector<RendererDrawItem>& out);
    static std::vector<RendererDrawItem> build() {
        std::vector<RendererDrawItem> out;
        build(out);
        return out;
    }
    // A world-space rectangle's local -> screen map through a camera (null: overlay, the world's x and y).
    static RendererAffine screenMap(const class Transform& t, const Camera* camera);
};

} // namespace hearth::engine
