#pragma once
// The record of one pointer (a touch, or the mouse as touch 0) that the event system hands every pointer
// handler: where it is and was pressed, how it moved, what it hit at the press and now, which objects
// receive its press and drag, and its click count. One record lives per pointer from its press to its
// release; handlers may keep it. Scripts read it as Engine.PointerEventData.
#include <memory>
#include <vector>

#include "core/Math.h"
#include "core/Object.h"
#include "engine/event/BaseEventData.h"
#include "engine/event/RaycastResult.h"

namespace hearth::engine {

class Camera;
class SceneObject;

class PointerEventData : public BaseEventData {
public:
    enum class InputButton { Left = 0, Right = 1, Middle = 2 };

    PointerEventData();

    int pointerId = 0;
    core::Vector2 position;
    core::Vector2 delta;          // since the previous frame
    core::Vector2 pressPosition;
    core::Vector2 scrollDelta;
    double clickTime = 0;         // unscaled time of the last press
    int clickCount = 0;           // presses in a row on the same object, each within 0.3 s of the last
    bool dragging = false;
    bool useDragThreshold = true;
    bool eligibleForClick = false;
    InputButton button = InputButton::Left;

    std::shared_ptr<RaycastResult> pointerCurrentRaycast;
    std::shared_ptr<RaycastResult> pointerPressRaycast;

    SceneObject* pointerEnter() const { return pointerEnter_.as<SceneObject>(); }
    SceneObject* pointerPress() const { return pointerPress_.as<SceneObject>(); }
    SceneObject* rawPointerPress() const { return rawPointerPress_.as<SceneObject>(); }
    SceneObject* lastPress() const { return lastPress_.as<SceneObject>(); }
    SceneObject* pointerDrag() const { return pointerDrag_.as<SceneObject>(); }
    Camera* enterEventCamera() const;
    Camera* pressEventCamera() const;
    // Objects the pointer is over: the one hit and its ancestors, as far as they took enter events.
    std::vector<SceneObject*> hovered() const;
    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }

    void setPointerEnter(SceneObject* o);
    void setPointerPress(SceneObject* o);
    void setRawPointerPress(SceneObject* o);
    void setLastPress(SceneObject* o);
    void setPointerDrag(SceneObject* o);
    void setPressCamera(Camera* c);
    void setEnterCamera(Camera* c);

    std::vector<core::ObjectRef> hovered_;

private:
    core::ObjectRef pointerEnter_, pointerPress_, rawPointerPress_, lastPress_, pointerDrag_;
    core::ObjectRef pressCamera_, enterCamera_;
};

} // namespace hearth::engine
