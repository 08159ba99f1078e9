/*
 * Turns a screen point into a list of hits, front first. The draw list is rebuilt, walked from the
 * last item drawn to the first, and each item is put through the same test that the yes-or-no
 * question about the interface uses. Colliders are then looked up camera by camera and appended
 * behind the interface hits, so the order of the two passes decides what counts as in front.
 */
#include "engine/event/Raycaster.h"

#include <algorithm>

#include "engine/event/RaycastFilter.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/world/Collider2D.h"

namespace hearth::engine {

namespace {

// Walks from the graphic's object up to the root canvas and stops at the first filter that
// refuses. The canvas object's own filters are asked too, because the stop test comes after its
// components. Without a canvas the walk goes on to the topmost ancestor.
bool filtersAccept(const Graphic& g, core::Vector2 sp, Camera* cam) {
    const Canvas* root = g.canvas() ? g.canvas()->rootCanvas() : nullptr;
    const SceneObject* stop = root ? root->sceneObjectPtr() : nullptr;
    for (SceneObject* o = g.sceneObjectPtr(); o; o = o->parent()) {
        for (const auto& comp : o->components()) {
            auto* f = dynamic_cast<RaycastFilter*>(comp.get());
            if (!f || comp->destroyed()) continue;
            // A disabled or inactive behaviour has no say; a filter that is not a behaviour is
            // always asked.
            if (auto* b = dynamic_cast<Behaviour*>(comp.get()); b && !b->isActiveAndEnabled()) continue;
            if (!f->isRaycastLocationValid(sp, cam)) return false;
        }
        if (o == stop) break;
    }
    return true;
}

} // namespace

bool Raycaster::hits(const RendererDrawItem& item, core::Vector2 sp) {
    const Graphic& g = *item.graphic;
    if (!g.raycastTarget() || g.destroyed()) return false;
    if (item.clipped && !item.clip.contains(sp)) return false;
    // A transform scaled to zero on an axis has no inverse, so such an item cannot be hit.
    // raycastUI relies on this check when it inverts the same matrix again.
    if (!item.toScreen.invertible()) return false;
    // The rectangle is in the item's own space, so the point is brought there instead of moving
    // the rectangle to the screen; this also holds for rotated items.
    if (!item.rect.contains(item.toScreen.inverse().apply(sp))) return false;
    return filtersAccept(g, sp, item.camera);
}

void Raycaster::raycastUI(core::Vector2 sp, const std::vector<RendererDrawItem>& list, Hits& out) {
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (!hits(*it, sp)) continue;
        auto r = std::make_shared<RaycastResult>();
        SceneObject& o = it->graphic->sceneObject();
        r->object_ = core::ObjectRef(o.shared_from_this());
        r->component_ = core::ObjectRef(it->graphic->shared_from_this());
        if (it->camera) r->camera_ = core::ObjectRef(it->camera->shared_from_this());
        r->screenPosition = sp;
        const core::Vector2 local = it->toScreen.inverse().apply(sp);
        r->worldPosition = o.transform()->TransformPoint({local.x, local.y, 0});
        r->distance = it->camera ? it->camera->WorldToScreenPoint(r->worldPosition).z : 0;
        r->sortingOrder = it->sortingOrder;
        r->depth = it->depth;
        // The index continues from what the list already holds: after three interface hits, the
        // first collider gets 3.
        r->index = static_cast<int>(out.size());
        r->isUI = true;
        out.push_back(std::move(r));
    }
}

void Raycaster::raycastColliders(core::Vector2 sp, Hits& out) {
    std::vector<Camera*> cams = Camera::allCameras();
    std::reverse(cams.begin(), cams.end());
    // Colliders already reported through an earlier camera, so that one seen by two cameras gives
    // one hit.
    std::vector<const Collider2D*> seen;
    for (Camera* cam : cams) {
        if (!cam->pixelRect().contains(sp)) continue;
        const core::Vector3 world = cam->ScreenToWorldPoint({sp.x, sp.y, 0});
        struct Hit {
            Collider2D* collider;
            float distance;
        };
        std::vector<Hit> found;
        for (Collider2D* c : Collider2D::enabledColliders()) {
            if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
            if (!c->isActiveAndEnabled() || !c->OverlapPoint({world.x, world.y})) continue;
            found.push_back({c, cam->WorldToScreenPoint(c->transform()->position()).z});
        }
        // Nearest first within this camera; colliders at equal distance keep the order in which
        // they were listed.
        std::stable_sort(found.begin(), found.end(), [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
        for (const Hit& h : found) {
            if (h.distance < cam->nearClipPlane() || h.distance > cam->farClipPlane()) continue;
            // Marked only once it passes the clip-plane test, so a collider out of range for this
            // camera can still be hit through a later one.
            seen.push_back(h.collider);
            auto r = std::make_shared<RaycastResult>();
            r->object_ = core::ObjectRef(h.collider->sceneObject().shared_from_this());
            r->component_ = core::ObjectRef(h.collider->shared_from_this());
            r->camera_ = core::ObjectRef(cam->shared_from_this());
            r->screenPosition = sp;
            r->worldPosition = {world.x, world.y, h.collider->transform()->position().z};
            r->distance = h.distance;
            r->index = static_cast<int>(out.size());
            out.push_back(std::move(r));
        }
    }
}

namespace {
// The draw list is rebuilt for each question; its storage is kept (main thread only, and nothing calls out
// while it is in use), so a large user interface does not allocate it afresh each time.
std::vector<RendererDrawItem>& scratch() {
    static std::vector<RendererDrawItem> items;
    return items;
}
} // namespace

Raycaster::Hits Raycaster::RaycastAll(core::Vector2 sp) {
    Hits out;
    RendererDrawList::build(scratch());
    raycastUI(sp, scratch(), out);
    raycastColliders(sp, out);
    return out;
}

bool Raycaster::overUI(core::Vector2 sp) {
    std::vector<RendererDrawItem>& list = scratch();
    RendererDrawList::build(list);
    // Stops at the first item that takes the point and creates no result records.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (hits(*it, sp)) return true;
    return false;
}

} // namespace hearth::engine
