#pragma once
// The listener of "onClick": a press and a release on the object. The function runs only for a click that
// ends no drag, and, when the object carries a selectable control (a button, a toggle, ...), only while that
// control is enabled and interactable; other clicks are swallowed.
#include "core/Weak.h"
#include "engine/event/PointerEventHandlers.h"
#include "ui/BaseEventListener.h"

namespace hearth::engine {
class Selectable;
}

namespace hearth::ui {

class OnClickFunc : public BaseEventListener, public engine::PointerClickHandler {
public:
    // The object's selectable control, looked up when the listener wakes; empty without one.
    core::Weak<engine::Selectable> selectable;

    void OnPointerClick(engine::PointerEventData& e) override;

protected:
    void Awake() override;
};

} // namespace hearth::ui
