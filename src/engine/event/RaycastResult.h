#pragma once
// One hit of a pointer raycast: the object hit (a graphic's, or a 2D collider's), the component that was
// hit, and where. Plain and shared: pointer-event records hold the results of their press and of the
// current frame, and scripts read them.
#include "core/Math.h"
#include "core/Object.h"

namespace hearth::engine {

class Camera;
class SceneObject;

class RaycastResult : public core::Object {
public:
    SceneObject* sceneObject() const;
    core::Object* component() const { return component_.get(); }

    core::ObjectRef object_;     // the scene object hit
    core::ObjectRef component_;  // the graphic or collider hit
    core::ObjectRef camera_;     // the camera the hit was seen through, none for overlay canvases
    core::Vector2 screenPosition;
    core::Vector3 worldPosition;
    float distance = 0;
    int sortingOrder = 0;
    int depth = 0;  // draw position among the hits' layer (higher is nearer the front)
    int index = 0;  // place in the hit list, front first
    bool isUI = false;
};

} // namespace hearth::engine
