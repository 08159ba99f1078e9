#pragma once
// The listener of "onDown": the pointer is pressed on the object.
#include "engine/event/PointerEventHandlers.h"
#include "ui/BaseEventListener.h"

namespace hearth::ui {

class OnDownFunc : public BaseEventListener, public engine::PointerDownHandler {
public:
    void OnPointerDown(engine::PointerEventData& e) override { OnFunc(e); }
};

} // namespace hearth::ui
