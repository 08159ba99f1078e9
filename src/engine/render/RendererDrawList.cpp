/*
 * Flattens the canvases into one back-to-front list of draw items. build() first lays out every
 * enabled canvas and gathers those that are layers, then sorts the layers, then has a Builder walk
 * each layer's object tree. The walk carries the world matrix, rectangle, nearest canvas and mask
 * clip down from parent to child, and add() turns each graphic it meets into an item. One Builder
 * serves all layers, so positions in the list run on from one layer to the next.
 */
#include "engine/render/RendererDrawList.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/render/RendererRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"

namespace hearth::engine {

namespace {

// Finds the map by sending the local origin and the ends of the two unit axes through the matrix
// and the camera. Three points fix an affine map, so this holds only while the camera's projection
// is affine.
RendererAffine project(const core::Matrix4& m, const Camera* cam) {
    auto proj = [&](core::Vector3 p) -> core::Vector2 {
        const core::Vector3 w = m.transformPoint(p);
        // Without a camera, world x and y are taken as screen pixels.
        if (!cam) return {w.x, w.y};
        const core::Vector3 s = cam->WorldToScreenPoint(w);
        return {s.x, s.y};
    };
    return RendererAffine::fromPoints(proj({0, 0, 0}), proj({1, 0, 0}), proj({0, 1, 0}));
}

// The same three-point method without a camera, for the map into a canvas's local units; z is
// dropped.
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

// A child rectangle laid out inside its parent's rectangle, as RectTransform lays it out, computed from the
// parent's rectangle the walk already has (asking the transform would walk up to the root again).
struct Laid {
    core::Rect rect;
    core::Matrix4 local;
};
// Example for x: a parent from -50 to 50, anchors 0 and 1, sizeDelta -20, pivot 0.5 and no offset
// give a width of 100 - 20 = 80 at position 0, so the child spans -40 to 40, a margin of 10 on
// each side.
Laid layOut(const RectTransform& rt, const core::Rect& area) {
    const core::Vector2 aMin = rt.anchorMin(), aMax = rt.anchorMax(), pivot = rt.pivot(), size = rt.sizeDelta();
    const float w = area.width * (aMax.x - aMin.x) + size.x, h = area.height * (aMax.y - aMin.y) + size.y;
    const float minX = area.x + area.width * aMin.x, maxX = area.x + area.width * aMax.x;
    const float minY = area.y + area.height * aMin.y, maxY = area.y + area.height * aMax.y;
    const core::Vector2 at = rt.anchoredPosition();
    // The pivot picks the point between the two anchors that the anchored position is counted
    // from.
    const core::Vector3 position{minX + (maxX - minX) * pivot.x + at.x, minY + (maxY - minY) * pivot.y + at.y,
                                 rt.Transform::localPosition().z};
    // The rectangle is given relative to the pivot, which is the child's local origin, so rotation
    // and scale turn about the pivot.
    return {{-pivot.x * w, -pivot.y * h, w, h}, core::Matrix4::trs(position, rt.localRotation(), rt.localScale())};
}

class Builder {
public:
    explicit Builder(std::vector<RendererDrawItem>& out) : out_(out) {}

    void layer(const Layer& l) {
        layer_ = l;
        SceneObject& root = l.canvas->sceneObject();
        auto* rt = dynamic_cast<RectTransform*>(root.transform());
        // The root is visited as the layer root, so that a canvas which overrides sorting is not
        // skipped in its own layer. Without a RectTransform its own graphics are left out, but its
        // children are still walked.
        visit(root, root.transform()->localToWorldMatrix(), rt ? rt->rect() : core::Rect{}, rt != nullptr, nullptr,
              core::Matrix4{}, {}, false, true);
    }

private:
    // World matrices, rectangles and the nearest canvas are carried down the tree, so each object costs one
    // layout step and one table lookup.
    void visit(SceneObject& o, const core::Matrix4& world, const core::Rect& rect, bool isRect, Canvas* nearest,
               const core::Matrix4& toNearest, core::Rect clip, bool clipped, bool isLayerRoot) {
        const RendererParts* parts = RendererRegistry::partsOf(o);
        Mask* mask = parts ? parts->mask : nullptr;
        Canvas* here = parts ? parts->canvas : nullptr;
        // A nested canvas that overrides sorting is a layer of its own.
        if (here && here->overrideSorting() && !isLayerRoot) return;
        // Kept in this call's frame because the children get a reference to it; it lives until the
        // whole subtree is visited.
        core::Matrix4 canvasInverse;
        if (here) {
            nearest = here;
            canvasInverse = world.inverseAffine();
        }
        const core::Matrix4& toCanvas = here ? canvasInverse : toNearest;
        // A mask that hides its graphic still yields an item, marked not visible, which drawItem()
        // passes over.
        if (parts && isRect)
            for (Graphic* g : parts->graphics)
                add(*g, world, rect, nearest, toCanvas, clip, clipped, !(mask && !mask->showMaskGraphic()));
        if (mask && isRect) {
            // Done after the object's own graphics were added, so a mask clips its children and
            // not itself. The clip is the upright box around the mapped rectangle, so a rotated
            // mask clips to that larger box.
            const core::Rect bounds = project(world, layer_.camera).bounds(rect);
            // Nested masks narrow each other: 0 to 100 and 50 to 150 leave 50 to 100. The clip is
            // passed by value, so siblings of the mask are not affected.
            clip = clipped ? clip.intersect(bounds) : bounds;
            clipped = true;
        }
        for (const auto& child : o.children()) {
            // An inactive child takes its whole subtree with it, so activeSelf() is enough on the
            // way down.
            if (!child->activeSelf() || child->destroyed()) continue;
            Transform* t = child->transform();
            if (auto* rt = dynamic_cast<RectTransform*>(t)) {
                // Under a parent that has no rectangle there is nothing to anchor to, so the
                // transform's own rectangle and matrix are used.
                const Laid laid = isRect ? layOut(*rt, rect) : Laid{rt->rect(), rt->localMatrix()};
                visit(*child, world * laid.local, laid.rect, true, nearest, toCanvas, clip, clipped, false);
            } else {
                visit(*child, world * t->localMatrix(), {}, false, nearest, toCanvas, clip, clipped, false);
            }
        }
    }

    void add(Graphic& g, const core::Matrix4& world, const core::Rect& rect, Canvas* nearest,
             const core::Matrix4& toNearest, const core::Rect& clip, bool clipped, bool visible) {
        if (g.destroyed()) return;
        RendererDrawItem item;
        item.graphic = &g;
        item.layer = layer_.canvas;
        item.camera = layer_.camera;
        item.rect = rect;
        item.toScreen = project(world, layer_.camera);
        // Goes from local to world and then through the inverse of the nearest canvas's matrix;
        // for a graphic on the canvas object itself the two cancel out.
        item.toCanvas = nearest ? localMap(toNearest * world) : RendererAffine{};
        item.clip = clip;
        // A graphic can opt out of masks; its clip is still filled in but then not used.
        item.clipped = clipped && g.clippedByMasks();
        item.visible = visible;
        item.sortingOrder = layer_.canvas->sortingOrder();
        // Read before the item is added, so the first item gets 0 and depth equals the index.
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

// Replaces whatever the caller's vector held. The items carry plain pointers into the scene, so
// they are good only while those objects live.
void RendererDrawList::build(std::vector<RendererDrawItem>& out) {
    out.clear();
    std::vector<Layer> layers;
    int order = 0;
    // Copied: laying out never changes the list, but a canvas could be destroyed by code it calls later.
    const std::vector<Canvas*> canvases = Canvas::enabledCanvases();
    for (Canvas* c : canvases) {
        if (c->destroyed() || !c->isActiveAndEnabled()) continue;
        // Comes before the layer test so that nested canvases are laid out too, and all layouts
        // are finished before the walk below reads a rectangle.
        c->layout();
        if (!c->isLayer()) continue;
        layers.push_back({c, c->camera(), order++});
    }
    // A canvas on a camera of depth 0 with sorting order 5 comes before one on a camera of depth 1
    // with order 0, as camera depth is compared first. Canvases on different cameras of equal
    // depth are mixed by sorting order.
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
        // Camera layers first, by camera depth; overlays last.
        if ((a.camera == nullptr) != (b.camera == nullptr)) return a.camera != nullptr;
        if (a.camera && b.camera && a.camera->depth() != b.camera->depth()) return a.camera->depth() < b.camera->depth();
        if (a.canvas->sortingOrder() != b.canvas->sortingOrder()) return a.canvas->sortingOrder() < b.canvas->sortingOrder();
        return a.order < b.order;
    });
    Builder builder(out);
    for (const Layer& l : layers) builder.layer(l);
}

} // namespace hearth::engine
