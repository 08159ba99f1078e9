/*
 * Keeps three flags (pointer inside, pointer down, selected) and derives one visual state from
 * them. The event callbacks change a flag and call applyState, which asks currentState for the
 * state and fades the target graphic to its colour. Nothing stores the state itself, so a flag
 * changed without a following applyState does not show. Derived controls that hold a number also
 * send their changes through storeValue, which fixes the order of storing, redrawing and
 * notifying.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "core/ClassBuilder.h"
#include "engine/asset/ValueConversions.h"
#include "engine/event/EventSystem.h"
#include "engine/object/LiveComponents.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIEvent.h"

namespace hearth::engine {

namespace {
// A local static is built on first use, so the list does not depend on the order in which source
// files initialise their statics.
LiveComponents<Selectable>& selectables() {
    static LiveComponents<Selectable> list;
    return list;
}
} // namespace

std::vector<Selectable*> Selectable::allSelectables() { return selectables().live(); }

void Selectable::setInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    // A control that can no longer be used gives up the selection, but only if the event system
    // still has this object selected; another object's selection is left alone.
    if (!on && selected_ && EventSystem::current() && EventSystem::current()->currentSelectedObject() == sceneObjectPtr())
        EventSystem::current()->SetSelectedObject(nullptr);
    if (awoken()) applyState(false);
}

Graphic* Selectable::targetGraphic() const { return targetGraphic_.as<Graphic>(); }

void Selectable::setTargetGraphic(Graphic* g) {
    targetGraphic_ = g ? core::ObjectRef(g->shared_from_this()) : core::ObjectRef();
}

// The order of the tests is the priority. A control pressed and then left with the button still
// held is no longer Pressed; it shows Selected if it holds the selection, even when the pointer
// comes back after release.
Selectable::State Selectable::currentState() const {
    if (!IsInteractable()) return State::Disabled;
    if (pointerDown_ && pointerInside_) return State::Pressed;
    if (selected_) return State::Selected;
    if (pointerInside_) return State::Highlighted;
    return State::Normal;
}

void Selectable::storeValue(float& value, float given, float fitted, bool notify,
                            const std::shared_ptr<UIEvent>& changed, const std::function<void()>& refresh) {
    if (!awoken()) {
        value = given;
        return;
    }
    // An unchanged value still redraws, because the range or step count around it may have
    // changed. It fires no event, so a listener that sets the same value again does not start a
    // loop.
    if (fitted == value) {
        refresh();
        return;
    }
    // Stored before refresh, since the controls' redraw reads the value back.
    value = fitted;
    refresh();
    if (notify) {
        std::shared_ptr<UIEvent> event = changed; // a listener may replace the control's event
        event->Invoke({core::Value(value)});
    }
}

void Selectable::applyState(bool instant) {
    if (transition_ != Transition::ColorTint) return;
    Graphic* g = targetGraphic();
    if (!g) return;
    core::Color c = normalColor;
    switch (currentState()) {
    case State::Normal: c = normalColor; break;
    case State::Highlighted: c = highlightedColor; break;
    case State::Pressed: c = pressedColor; break;
    case State::Selected: c = selectedColor; break;
    case State::Disabled: c = disabledColor; break;
    }
    // Alpha is scaled too: a multiplier of 0.5 takes the default disabled alpha from 0.5 to 0.25.
    c = {c.r * colorMultiplier, c.g * colorMultiplier, c.b * colorMultiplier, c.a * colorMultiplier};
    g->CrossFadeColor(c, instant ? 0 : fadeDuration, true, true);
}

void Selectable::Select() {
    if (EventSystem* e = EventSystem::current()) e->SetSelectedObject(sceneObjectPtr());
}

void Selectable::OnPointerDown(PointerEventData&) {
    if (!IsInteractable()) return;
    Select();
    pointerDown_ = true;
    applyState(false);
}

// There is no interactable check here, so a control switched off while held does not keep
// pointerDown_ set.
void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
    applyState(false);
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    applyState(false);
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    applyState(false);
}

void Selectable::OnSelect() {
    selected_ = true;
    applyState(false);
}

void Selectable::OnDeselect() {
    selected_ = false;
    applyState(false);
}

void Selectable::Awake() {
    ensureRectTransform(*this);
    if (!targetGraphic()) setTargetGraphic(GetComponent<Graphic>());
}

void Selectable::OnEnable() {
    selectables().add(this);
    applyState(true);
}

void Selectable::OnDisable() {
    selectables().remove(this);
    // Clears the pointer flags so that a press or hover from before does not show when the control
    // is enabled again.
    pointerDown_ = pointerInside_ = false;
    applyState(true);
}

void Selectable::OnDestroy() { selectables().remove(this); }

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Selectable>(r, "Selectable", "Engine")
        .base<UIBehaviour>()
        .constructor<>()
        .property("interactable", &Selectable::interactable, &Selectable::setInteractable)
        .property("targetGraphic", &Selectable::targetGraphic, &Selectable::setTargetGraphic)
        .property("transition", +[](Selectable& s) { return static_cast<int>(s.transition()); },
                  +[](Selectable& s, int t) { s.setTransition(t == 1 ? Selectable::Transition::ColorTint : Selectable::Transition::None); })
        .field("normalColor", &Selectable::normalColor)
        .field("highlightedColor", &Selectable::highlightedColor)
        .field("pressedColor", &Selectable::pressedColor)
        .field("selectedColor", &Selectable::selectedColor)
        .field("disabledColor", &Selectable::disabledColor)
        .field("colorMultiplier", &Selectable::colorMultiplier)
        .field("fadeDuration", &Selectable::fadeDuration)
        .staticProperty("allSelectables", +[] { return Selectable::allSelectables(); })
        .method("IsInteractable", &Selectable::IsInteractable)
        .method("Select", &Selectable::Select);
});

} // namespace hearth::engine
