#pragma once
// The listener of "onMove": the object follows the pointer while it is dragged, then the function (if any)
// runs and sees it moved. Each movement shifts the object by the pointer's move in world units, so the
// offset between finger and object stays as it was at the press: the object never jumps to the finger.
//
// Both screen points (before and after the movement, at depth 0) go through the camera the press was seen
// through. A user interface on an overlay canvas has no such camera: its world plane is the screen itself,
// so the screen move is the world move. A press through no camera on anything else is an error for that
// event (logged by the dispatch): the object stays and the function does not run.
#include "engine/event/PointerEventHandlers.h"
#include "ui/BaseEventListener.h"

namespace hearth::ui {

class OnMoveFunc : public BaseEventListener, public engine::DragHandler {
public:
    void OnDrag(engine::PointerEventData& e) override;
};

} // namespace hearth::ui
