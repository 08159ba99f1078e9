#pragma once
// A push button: a click on it (press and release over it without dragging) fires `clickEvent` with no
// values, when the button is interactable.
#include <memory>

#include "engine/event/PointerEventHandlers.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace hearth::engine {

class Button : public Selectable, public PointerClickHandler {
public:
    const std::shared_ptr<UIEvent>& clickEvent() const { return clickEvent_; }
    // Fires the click as a tap would (nothing when not interactable).
    void Press();
    void OnPointerClick(PointerEventData& e) override;

private:
    std::shared_ptr<UIEvent> clickEvent_ = std::make_shared<UIEvent>();
};

} // namespace hearth::engine
