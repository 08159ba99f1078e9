/*
 * Flattens the enabled canvases into one ordered list of draw items. build() lays the canvases
 * out, collects those that are layers, sorts them and lets Builder walk each layer's tree, parents
 * before children, narrowing the clip rectangle at every active mask that has a RectTransform.
 * Items point at graphics, canvases and cameras without owning them, so the list must not be used
 * after those are gone.
 */
#include "engine/RendererDrawList.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Mask.h"
#include "engine/SceneObject.h"

namespace hearth::engine {

namespace {

// Rectangles that do not overlap give size zero, never a negative one: spans 0 to 10 and 20 to 30
// yield x 20, width 0. The rasteriser draws nothing under such a clip.
core::Rect intersect(const core::Rect& a, const core::Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The images of the origin and the two unit points fix an affine map, so three projections are
// enough; the result is exact only where the camera's projection is itself affine. Without a
// camera, world x and y serve as screen coordinates.
RendererAffine project(const core::Matrix4& m, const Camera* cam) {
    auto proj = [&](core::Vector3 p) -> core::Vector2 {
        const core::Vector3 w = m.transformPoint(p);
        if (!cam) return {w.x, w.y};
        const core::Vector3 s = cam->WorldToScreenPoint(w);
        return {s.x, s.y};
    };
    return RendererAffine::fromPoints(proj({0, 0, 0}), proj({1, 0, 0}), proj({0, 1, 0}));
}

RendererAffine localMap(const core::Matrix4& toCanvasLocal) {
    auto p = [&](core::Vector3 v) {
        const core::Vector3 w = toCanvasLocal.transformPoint(v);
        return core::Vector2{w.x, w.y};
    };
    return RendererAffine::fromPoints(p({0, 0, 0}), p({1, 0, 0}), p({0, 1, 0}));
}

struct Layer {
    Canvas* canvas;
    Camera* camera;
    int order; // enable order, for stability
};

class Builder {
public:
    explicit Builder(std::vector<RendererDrawItem>& out) : out_(out) {}

    void layer(const Layer& l) {
        layer_ = l;
        visit(l.canvas->sceneObject(), {}, false, true);
    }

private:
    void visit(SceneObject& o, core::Rect clip, bool clipped, bool isLayerRoot) {
        if (!o.activeInHierarchy()) return;
        // A nested canvas with its own sorting ends the walk here with its whole subtree; its
        // content appears through its own layer, if build() made one. The layer's root is exempt,
        // or such a layer would stop at its first object.
        if (!isLayerRoot)
            if (Canvas* c = o.GetComponent<Canvas>(); c && c->isActiveAndEnabled() && c->overrideSorting()) return;
        Mask* mask = o.GetComponent<Mask>();
        if (mask && !mask->isActiveAndEnabled()) mask = nullptr;
        for (const auto& comp : o.components()) {
            auto* g = dynamic_cast<Graphic*>(comp.get());
            if (!g || g->destroyed() || !g->isActiveAndEnabled()) continue;
            // Graphics beside a hidden mask are still listed, with visible set to false. They get
            // the clip from above, because this object's own mask is applied only afterwards and
            // so affects just the children.
            add(*g, clip, clipped, !(mask && !mask->showMaskGraphic()));
        }
        if (mask)
            if (auto* rt = dynamic_cast<RectTransform*>(o.transform())) {
                const core::Rect bounds = RendererDrawList::screenMap(*rt, layer_.camera).bounds(rt->rect());
                // Nested masks can only narrow the clip. It is an upright screen box, so a rotated
                // mask clips to its bounds. `clip` is a by-value parameter, which keeps the change
                // from reaching siblings.
                clip = clipped ? intersect(clip, bounds) : bounds;
                clipped = true;
            }
        for (const auto& child : o.children()) visit(*child, clip, clipped, false);
    }

    void add(Graphic& g, const core::Rect& clip, bool clipped, bool visible) {
        auto* rt = g.rectTransform();
        if (!rt) return;
        RendererDrawItem item;
        item.graphic = &g;
        item.layer = layer_.canvas;
        item.camera = layer_.camera;
        item.rect = rt->rect();
        const core::Matrix4 world = rt->localToWorldMatrix();
        item.toScreen = project(world, layer_.camera);
        Canvas* nearest = g.canvas();
        // The nearest canvas may be a nested one and differ from the layer's. Local points go to
        // world space and then into that canvas's space, where the rasteriser tests shader holes.
        item.toCanvas = nearest ? localMap(nearest->transform()->worldToLocalMatrix() * world) : RendererAffine{};
        item.clip = clip;
        item.clipped = clipped;
        item.visible = visible;
        item.sortingOrder = layer_.canvas->sortingOrder();
        item.depth = static_cast<int>(out_.size());
        out_.push_back(item);
    }

    std::vector<RendererDrawItem>& out_;
    Layer layer_{};
};

} // namespace

RendererAffine RendererDrawList::screenMap(const Transform& t, const Camera* camera) {
    return project(t.localToWorldMatrix(), camera);
}

void RendererDrawList::build(std::vector<RendererDrawItem>& out) {
    out.clear();
    std::vector<Layer> layers;
    int order = 0;
    // Copied: laying out never changes the list, but a canvas could be destroyed by code it calls later.
    const std::vector<Canvas*> canvases = Canvas::enabledCanvases();
    for (Canvas* c : canvases) {
        if (c->destroyed() || !c->isActiveAndEnabled()) continue;
        // Layout runs before the layer test, so enabled canvases that are not layers are laid out
        // too.
        c->layout();
        if (!c->isLayer()) continue;
        layers.push_back({c, c->camera(), order++});
    }
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
        // Camera layers first, by camera depth; overlays last.
        if ((a.camera == nullptr) != (b.camera == nullptr)) return a.camera != nullptr;
        // Among camera layers, depth outranks sorting order: depth 0 with order 5 comes before
        // depth 1 with order 0. The enable order settles full ties.
        if (a.camera && b.camera && a.camera->depth() != b.camera->depth()) return a.camera->depth() < b.camera->depth();
        if (a.canvas->sortingOrder() != b.canvas->sortingOrder()) return a.canvas->sortingOrder() < b.canvas->sortingOrder();
        return a.order < b.order;
    });
    Builder builder(out);
    for (const Layer& l : layers) builder.layer(l);
}

} // namespace hearth::engine
