#pragma once
// Conversions between screen points and rectangles, for overlay canvases (camera null: the screen is the
// canvas's world plane) and for canvases seen through an orthographic camera.
#include <optional>

#include "core/Math.h"

namespace hearth::engine {

class Camera;
class RectTransform;

class RectTransformUtility {
public:
    // Where the screen point's ray meets the rectangle's plane, in the rectangle's local space; none when the
    // ray runs along the plane.
    static std::optional<core::Vector2> ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                                          core::Vector2 screenPoint, const Camera* cam);
    static std::optional<core::Vector3> ScreenPointToWorldPointInRectangle(const RectTransform& rect,
                                                                          core::Vector2 screenPoint, const Camera* cam);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, core::Vector2 screenPoint, const Camera* cam);
    // A world point on the screen: through the camera, or its x and y for overlay canvases.
    static core::Vector2 WorldToScreenPoint(const Camera* cam, core::Vector3 world);
};

} // namespace hearth::engine
