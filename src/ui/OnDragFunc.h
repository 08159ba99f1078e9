#pragma once
// The listener of "onDrag": every pointer movement while the object is dragged. Having a drag handler, the
// object becomes the drag target of a press on it.
#include "engine/event/PointerEventHandlers.h"
#include "ui/BaseEventListener.h"

namespace hearth::ui {

class OnDragFunc : public BaseEventListener, public engine::DragHandler {
public:
    void OnDrag(engine::PointerEventData& e) override { OnFunc(e); }
};

} // namespace hearth::ui
