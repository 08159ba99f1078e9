#pragma once
// The listener of "onInitializeDrag": a press that may become a drag of the object, before the drag
// threshold is passed. The event goes to the press's drag target, the nearest object with a drag handler.
#include "engine/event/PointerEventHandlers.h"
#include "ui/BaseEventListener.h"

namespace hearth::ui {

class OnInitializeDragFunc : public BaseEventListener, public engine::InitializePotentialDragHandler {
public:
    void OnInitializePotentialDrag(engine::PointerEventData& e) override { OnFunc(e); }
};

} // namespace hearth::ui
