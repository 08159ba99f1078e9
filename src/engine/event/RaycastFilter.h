#pragma once
// A component that can refuse a touch: the event system asks every filter on a hit graphic's object and on
// its ancestors up to the canvas whether the screen point counts; one "no" lets the touch pass through to
// whatever lies below. `camera` is the camera the canvas is seen through (null for an overlay canvas).
#include "core/Math.h"

namespace hearth::engine {

class Camera;

class RaycastFilter {
public:
    virtual ~RaycastFilter() = default;
    virtual bool isRaycastLocationValid(core::Vector2 screenPoint, Camera* camera) = 0;
};

} // namespace hearth::engine
