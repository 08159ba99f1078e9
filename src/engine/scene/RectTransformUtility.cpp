/*
 * Maps screen points onto a rectangle's plane, and world points to the screen. rayOf supplies a
 * line through the screen point, and ScreenPointToLocalPointInRectangle intersects it with the
 * plane in local space. The world-space conversion and the hit test build on that result, so a
 * miss passes through them as no value or false. The registration at the end offers the same calls
 * to scripts, adding null checks on the rectangle.
 */
#include "engine/scene/RectTransformUtility.h"

#include <cmath>

#include "core/ClassBuilder.h"
#include "engine/render/Camera.h"
#include "engine/scene/RectTransform.h"

namespace hearth::engine {

namespace {
// The screen point's ray in world space: origin and direction.
void rayOf(core::Vector2 sp, const Camera* cam, core::Vector3& origin, core::Vector3& dir) {
    // Without a camera one screen unit is one world unit, so the ray runs along +z from (sp.x,
    // sp.y). The start depth does not affect the hit, since the intersection accepts negative
    // distances too.
    if (!cam) {
        origin = {sp.x, sp.y, -1e4f};
        dir = {0, 0, 1};
        return;
    }
    origin = cam->ScreenToWorldPoint({sp.x, sp.y, 0});
    // The direction is the camera's forward axis, so the rays of different screen points are
    // parallel.
    dir = cam->transform()->rotation().rotate({0, 0, 1});
}
} // namespace

std::optional<core::Vector2> RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                                                     core::Vector2 sp, const Camera* cam) {
    core::Vector3 o, d;
    rayOf(sp, cam, o, d);
    const core::Matrix4 toLocal = rect.worldToLocalMatrix();
    const core::Vector3 lo = toLocal.transformPoint(o);
    // Transforming two points and subtracting them cancels the matrix's translation and leaves a
    // pure direction.
    const core::Vector3 ld = toLocal.transformPoint(o + d) - lo;
    if (std::fabs(ld.z) < 1e-9f) return std::nullopt;
    // Solves lo.z + t * ld.z = 0 for the plane z = 0: with lo.z = -10 and ld.z = 2, t is 5.
    const float t = -lo.z / ld.z;
    return core::Vector2{lo.x + ld.x * t, lo.y + ld.y * t};
}

std::optional<core::Vector3> RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                                                     core::Vector2 sp, const Camera* cam) {
    auto local = ScreenPointToLocalPointInRectangle(rect, sp, cam);
    if (!local) return std::nullopt;
    return rect.TransformPoint({local->x, local->y, 0});
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, core::Vector2 sp, const Camera* cam) {
    auto local = ScreenPointToLocalPointInRectangle(rect, sp, cam);
    return local && rect.rect().contains(*local);
}

core::Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, core::Vector3 world) {
    if (!cam) return {world.x, world.y};
    const core::Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

namespace {
struct RectTransformUtilityTag {};
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<RectTransformUtilityTag>(r, "RectTransformUtility", "Engine")
        .staticMethod("ScreenPointToLocalPointInRectangle", +[](RectTransform* rt, core::Vector2 sp, Camera* cam) {
            // The native call takes a reference, so a null rectangle is answered here with no
            // value.
            return rt ? RectTransformUtility::ScreenPointToLocalPointInRectangle(*rt, sp, cam) : std::nullopt;
        })
        .staticMethod("ScreenPointToWorldPointInRectangle", +[](RectTransform* rt, core::Vector2 sp, Camera* cam) {
            return rt ? RectTransformUtility::ScreenPointToWorldPointInRectangle(*rt, sp, cam) : std::nullopt;
        })
        .staticMethod("RectangleContainsScreenPoint", +[](RectTransform* rt, core::Vector2 sp, Camera* cam) {
            return rt && RectTransformUtility::RectangleContainsScreenPoint(*rt, sp, cam);
        })
        .staticMethod("WorldToScreenPoint", +[](Camera* cam, core::Vector3 world) {
            return RectTransformUtility::WorldToScreenPoint(cam, world);
        });
});
} // namespace

} // namespace hearth::engine
