#pragma once
// The listener of "onBeginDrag": a drag of the object begins. It also takes the drag's movements and
// ignores them, since only an object with a drag handler becomes a press's drag target: the begin-drag then
// arrives even when no "onDrag" is set.
#include "engine/event/PointerEventHandlers.h"
#include "ui/BaseEventListener.h"

namespace hearth::ui {

class OnBeginDragFunc : public BaseEventListener, public engine::BeginDragHandler, public engine::DragHandler {
public:
    void OnBeginDrag(engine::PointerEventData& e) override { OnFunc(e); }
    void OnDrag(engine::PointerEventData&) override {}
};

} // namespace hearth::ui
