/*
 * Converts points between world, viewport and pixel space, and keeps the list of enabled cameras
 * that main and allCameras search. The pixel conversions go through the 0 to 1 viewport space, and
 * pixelRect ties that to the screen or the target texture. The enable, disable and destroy hooks
 * maintain the list. The registration at the end gives scripts the same methods, with values
 * adapted where the script type differs.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "core/ClassBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/object/LiveComponents.h"
#include "engine/scene/RectValue.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/asset/ValueConversions.h"

namespace hearth::engine {

namespace {
// The one list all cameras share, created on first use.
LiveComponents<Camera>& enabledCameras() {
    static LiveComponents<Camera> cameras;
    return cameras;
}
} // namespace

void Camera::OnEnable() { enabledCameras().add(this); }
void Camera::OnDisable() { enabledCameras().remove(this); }
// Destruction removes the camera as well, so the list does not rely on OnDisable alone to drop its
// pointer.
void Camera::OnDestroy() { enabledCameras().remove(this); }

// Scales the normalised rectangle by the target's size: {0.5, 0, 0.5, 1} on a 1280x720 screen
// gives {640, 0, 640, 720}. It is worked out on each call, so a new screen size or texture takes
// effect at once.
core::Rect Camera::pixelRect() const {
    const float w = static_cast<float>(targetTexture_ ? targetTexture_->width() : Screen::width());
    const float h = static_cast<float>(targetTexture_ ? targetTexture_->height() : Screen::height());
    return {rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h};
}

// A viewport without height gives 1, which avoids a division by zero here and keeps the viewport
// conversions finite.
float Camera::aspect() const {
    const core::Rect p = pixelRect();
    return p.height > 0 ? p.width / p.height : 1.0f;
}

// The orthographic size is half the visible height, hence the 2: size 5 over 720 pixels gives 10 /
// 720, about 0.0139 units.
float Camera::unitsPerPixel() const {
    const core::Rect p = pixelRect();
    return p.height > 0 ? 2 * orthographicSize_ / p.height : 0.0f;
}

// Undoes the camera's position, then its rotation, and maps -half..half to 0..1; the transform's
// scale plays no part. With size 5 and an unrotated camera at the origin, (0, 2.5, 10) gives y =
// 2.5 / 5 * 0.5 + 0.5 = 0.75, so (0.5, 0.75, 10). Points outside the view are not clamped.
core::Vector3 Camera::WorldToViewportPoint(core::Vector3 world) const {
    const Transform* t = transform();
    const core::Vector3 local = t->rotation().inverse().rotate(world - t->position());
    // Stands in for a zero size, which would otherwise be divided by.
    const float halfH = orthographicSize_ != 0 ? orthographicSize_ : 1e-6f;
    const float halfW = halfH * aspect();
    return {local.x / halfW * 0.5f + 0.5f, local.y / halfH * 0.5f + 0.5f, local.z};
}

core::Vector3 Camera::ViewportToWorldPoint(core::Vector3 v) const {
    const Transform* t = transform();
    const float halfH = orthographicSize_, halfW = halfH * aspect();
    const core::Vector3 local{(v.x - 0.5f) * 2 * halfW, (v.y - 0.5f) * 2 * halfH, v.z};
    return t->position() + t->rotation().rotate(local);
}

core::Vector3 Camera::WorldToScreenPoint(core::Vector3 world) const {
    const core::Vector3 v = WorldToViewportPoint(world);
    const core::Rect p = pixelRect();
    return {p.x + v.x * p.width, p.y + v.y * p.height, v.z};
}

// On a full 1280x720 viewport, (640, 540, 10) becomes (0.5, 0.75, 10) before the viewport
// conversion. A viewport with no width or height uses 0, its left or bottom edge.
core::Vector3 Camera::ScreenToWorldPoint(core::Vector3 s) const {
    const core::Rect p = pixelRect();
    const float vx = p.width > 0 ? (s.x - p.x) / p.width : 0, vy = p.height > 0 ? (s.y - p.y) / p.height : 0;
    return ViewportToWorldPoint({vx, vy, s.z});
}

// Two passes, so a camera with the name wins even when others come before it in the list. Cameras
// on inactive objects are passed over in both.
Camera* Camera::main() {
    const auto all = enabledCameras().live();
    for (Camera* c : all)
        if (c->sceneObject().activeInHierarchy() && c->name() == "Main Camera") return c;
    for (Camera* c : all)
        if (c->sceneObject().activeInHierarchy()) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : enabledCameras().live())
        if (c->isActiveAndEnabled()) out.push_back(c);
    // The stable sort keeps cameras of equal depth in list order, so their drawing order does not
    // change from call to call.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth() < b->depth(); });
    return out;
}

namespace {
// An empty type that gives the enum's registration below a C++ type of its own.
struct CameraClearFlagsTag {};
} // namespace

static const core::Registration registration([](core::TypeRegistry& r) {
    // The clearFlags setter clamps to 1..4 before the cast, so 0 becomes Skybox and 9 becomes
    // Nothing, and the field always holds a named value. The rect getter builds a new object from
    // a copy, so a script must assign a rectangle back to change the viewport. pixelWidth and
    // pixelHeight drop the fraction: 426.24 reads as 426.
    core::ClassBuilder<Camera>(r, "Camera", "Engine")
        .base<Behaviour>()
        .constructor<>()
        .staticProperty("main", &Camera::main)
        .staticProperty("allCameras", &Camera::allCameras)
        .property("orthographic", +[](Camera&) { return true; })
        .property("orthographicSize", &Camera::orthographicSize, &Camera::setOrthographicSize)
        .property("depth", &Camera::depth, &Camera::setDepth)
        .property("clearFlags", +[](Camera& c) { return static_cast<int>(c.clearFlags()); },
                  +[](Camera& c, int f) { c.setClearFlags(static_cast<Camera::ClearFlags>(std::clamp(f, 1, 4))); })
        .property("backgroundColor", &Camera::backgroundColor, &Camera::setBackgroundColor)
        .property("rect", +[](Camera& c) { return std::make_shared<RectValue>(c.rect()); },
                  +[](Camera& c, const core::Value& v) { c.setRect(rectFromValue(v, "Camera.rect")); })
        .property("nearClipPlane", &Camera::nearClipPlane, &Camera::setNearClipPlane)
        .property("farClipPlane", &Camera::farClipPlane, &Camera::setFarClipPlane)
        .property("aspect", &Camera::aspect)
        .property("pixelWidth", +[](Camera& c) { return static_cast<int>(c.pixelRect().width); })
        .property("pixelHeight", +[](Camera& c) { return static_cast<int>(c.pixelRect().height); })
        .method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
        .method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
        .method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
        .method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
        .property("targetTexture", &Camera::targetTexture,
                  +[](Camera& c, std::shared_ptr<RenderTexture> t) { c.setTargetTexture(std::move(t)); })
        // Draws into the target texture now (nothing without one).
        .method("Render", +[](Camera& c) { Renderer::instance().renderToTexture(c); });
    core::ClassBuilder<CameraClearFlagsTag>(r, "CameraClearFlags", "Engine")
        .asEnum()
        .constant("Skybox", static_cast<int>(Camera::ClearFlags::Skybox))
        .constant("SolidColor", static_cast<int>(Camera::ClearFlags::SolidColor))
        .constant("Depth", static_cast<int>(Camera::ClearFlags::Depth))
        .constant("Nothing", static_cast<int>(Camera::ClearFlags::Nothing));
});

} // namespace hearth::engine
