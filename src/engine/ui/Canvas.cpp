/*
 * Fits root canvases to the screen and decides which camera draws them. Turning a canvas on puts
 * it in a shared list and in the renderer's registry, then lays it out once; turning it off or
 * destroying it takes it out of both. Layout works out the scale, sizes the rectangle in canvas
 * units and then places it either flat on the screen or in front of a camera. Nested canvases take
 * their render mode and camera from the topmost canvas above them.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "core/ClassBuilder.h"
#include "engine/asset/ValueConversions.h"
#include "engine/event/EventSystem.h"
#include "engine/object/LiveComponents.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RendererRegistry.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

namespace {
LiveComponents<Canvas>& canvases() {
    static LiveComponents<Canvas> list;
    return list;
}
} // namespace

// Returned by value, so a caller can walk its copy while canvases are turned on or off. The
// pointers do not own the canvases.
std::vector<Canvas*> Canvas::enabledCanvases() { return canvases().live(); }

Camera* Canvas::worldCamera() const { return worldCamera_.as<Camera>(); }

void Canvas::setWorldCamera(Camera* c) {
    worldCamera_ = c ? core::ObjectRef(c->shared_from_this()) : core::ObjectRef();
}

bool Canvas::isRootCanvas() const {
    for (SceneObject* o = sceneObject().parent(); o; o = o->parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    // The walk goes on to the top of the hierarchy, so the last canvas found is the outermost;
    // with none above, the canvas is its own root.
    Canvas* root = const_cast<Canvas*>(this);
    for (SceneObject* o = sceneObject().parent(); o; o = o->parent())
        if (Canvas* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

Camera* Canvas::camera() const {
    const Canvas* root = rootCanvas();
    if (root->renderMode_ == RenderMode::ScreenSpaceOverlay) return nullptr;
    Camera* c = root->worldCamera();
    // A camera that is switched off counts as missing: a camera canvas then gets null and is laid
    // out as an overlay, while a world canvas falls back to the main camera.
    if (c && c->isActiveAndEnabled()) return c;
    return root->renderMode_ == RenderMode::WorldSpace ? Camera::main() : nullptr;
}

float Canvas::effectiveScale() const {
    float s = scaleFactor_;
    // A reference size with a zero or negative side is ignored, which also keeps the divisions and
    // logarithms below valid.
    if (referenceResolution_.x > 0 && referenceResolution_.y > 0) {
        const float wx = std::log2(static_cast<float>(Screen::width()) / referenceResolution_.x);
        const float hy = std::log2(static_cast<float>(Screen::height()) / referenceResolution_.y);
        // Blending the logarithms gives a geometric mix of the two ratios. A 1600x900 screen with
        // an 800x600 reference has ratios 2 and 1.5; a match of 0.5 gives about 1.73.
        s *= std::pow(2.0f, wx + (hy - wx) * std::clamp(match_, 0.0f, 1.0f));
    }
    return s;
}

void Canvas::layout() {
    if (!isRootCanvas() || renderMode_ == RenderMode::WorldSpace) return;
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt) return;
    const float s = effectiveScale();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Rectangles outside any canvas are laid out over the screen too: keep their idea of it current.
    RectTransform::setScreenSize({w, h});
    // With both anchors on the same point, the size delta is the rectangle's whole size. At scale
    // 2 a 1600 pixel screen makes it 800 units wide, and the local scale of 2 brings it back to
    // 1600.
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({0, 0});
    rt->setPivot({0.5f, 0.5f});
    rt->setSizeDelta({w / s, h / s});
    Camera* cam = camera();
    if (!cam) {
        rt->setLocalRotation(core::Quaternion::identity());
        rt->setLocalScale({s, s, 1});
        rt->setLocalPosition({w / 2, h / 2, 0});
        return;
    }
    // In front of the camera, facing it, one canvas unit covering `s` screen pixels.
    const float units = cam->unitsPerPixel() * s;
    const Transform* ct = cam->transform();
    const core::Rect px = cam->pixelRect();
    const core::Vector3 centre = cam->ScreenToWorldPoint({px.x + px.width / 2, px.y + px.height / 2, planeDistance_});
    // Replaces the size set above, because a camera may cover just part of the screen and the
    // canvas has to fill that camera's pixels.
    rt->setSizeDelta({px.width / s, px.height / s});
    rt->setLocalRotation(ct->rotation());
    rt->setLocalScale({units, units, units});
    rt->setLocalPosition(centre);
}

void Canvas::Awake() {
    ensureRectTransform(*this);
    EventSystem::ensure();
}

void Canvas::OnEnable() {
    canvases().add(this);
    RendererRegistry::add(*this);
    layout();
}

void Canvas::OnDisable() {
    canvases().remove(this);
    RendererRegistry::remove(*this);
}
void Canvas::OnDestroy() {
    canvases().remove(this);
    RendererRegistry::remove(*this);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Canvas>(r, "Canvas", "Engine")
        .base<Behaviour>()
        .constructor<>()
        .property("renderMode", +[](Canvas& c) { return static_cast<int>(c.renderMode()); },
                  +[](Canvas& c, int m) { c.setRenderMode(static_cast<Canvas::RenderMode>(std::clamp(m, 0, 2))); })
        .property("worldCamera", &Canvas::worldCamera, &Canvas::setWorldCamera)
        .property("planeDistance", &Canvas::planeDistance, &Canvas::setPlaneDistance)
        .property("sortingOrder", &Canvas::sortingOrder, &Canvas::setSortingOrder)
        .property("overrideSorting", &Canvas::overrideSorting, &Canvas::setOverrideSorting)
        .property("scaleFactor", &Canvas::scaleFactor, &Canvas::setScaleFactor)
        .property("referenceResolution", &Canvas::referenceResolution, &Canvas::setReferenceResolution)
        .property("matchWidthOrHeight", &Canvas::matchWidthOrHeight, &Canvas::setMatchWidthOrHeight)
        .property("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit, &Canvas::setReferencePixelsPerUnit)
        .property("isRootCanvas", &Canvas::isRootCanvas)
        .property("rootCanvas", &Canvas::rootCanvas);
});

} // namespace hearth::engine
