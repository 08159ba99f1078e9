#pragma once
// The listener of "onEndDrag": the drag of the object ends.
#include "engine/event/PointerEventHandlers.h"
#include "ui/BaseEventListener.h"

namespace hearth::ui {

class OnEndDragFunc : public BaseEventListener, public engine::EndDragHandler {
public:
    void OnEndDrag(engine::PointerEventData& e) override { OnFunc(e); }
};

} // namespace hearth::ui
