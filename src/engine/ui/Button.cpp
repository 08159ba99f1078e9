/*
 * Turns a pointer click into the button's event. The click handler and script calls to Press share
 * one path, which checks that the button is interactable and then invokes the event.
 */
#include "engine/ui/Button.h"

#include "core/ClassBuilder.h"

namespace hearth::engine {

void Button::Press() {
    if (!IsInteractable()) return;
    std::shared_ptr<UIEvent> event = clickEvent_; // a listener may destroy the button
    event->Invoke();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Button>(r, "Button", "Engine")
        .base<Selectable>()
        .constructor<>()
        .property("clickEvent", +[](Button& b) { return b.clickEvent(); })
        .method("Press", &Button::Press);
});

} // namespace hearth::engine
