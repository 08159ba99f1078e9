#pragma once
// The listener of "onUp": the pointer is released after a press on the object. It writes "OnUpFunc" to the
// engine log once, when it wakes.
#include "engine/event/PointerEventHandlers.h"
#include "ui/BaseEventListener.h"

namespace hearth::ui {

class OnUpFunc : public BaseEventListener, public engine::PointerUpHandler {
public:
    void OnPointerUp(engine::PointerEventData& e) override { OnFunc(e); }

protected:
    void Awake() override;
};

} // namespace hearth::ui
