/*
 * Keeps a toggle's state, its graphic and its group in step. Clicks and both setters go through
 * set(), which applies the group's rule, stores the state, lets the group turn the others off,
 * fades the graphic and fires the event last. Registration follows enabling: OnEnable joins the
 * group, OnDisable leaves it, and setGroup moves an awake, active toggle from one group to
 * another.
 */
#include "engine/ui/Toggle.h"

#include "core/ClassBuilder.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace hearth::engine {

ToggleGroup* Toggle::group() const { return group_.as<ToggleGroup>(); }

void Toggle::setGroup(ToggleGroup* g) {
    ToggleGroup* old = group();
    if (old == g) return;
    if (old) old->UnregisterToggle(this);
    group_ = g ? core::ObjectRef(g->shared_from_this()) : core::ObjectRef();
    // Until the toggle is awake and active only the reference is kept; OnEnable registers it
    // later.
    if (!g || !awoken() || !isActiveAndEnabled()) return;
    g->RegisterToggle(this);
    if (isOn_) g->NotifyToggleOn(this);
}

Graphic* Toggle::graphic() const { return graphic_.as<Graphic>(); }

void Toggle::setGraphic(Graphic* g) {
    graphic_ = g ? core::ObjectRef(g->shared_from_this()) : core::ObjectRef();
    if (awoken()) showGraphic(true);
}

void Toggle::set(bool on, bool notify) {
    if (!awoken()) {
        isOn_ = on;
        return;
    }
    // Setting the present value again ends here, with no event and no fade.
    if (isOn_ == on) return;
    ToggleGroup* g = group();
    const bool grouped = g && isActiveAndEnabled();
    if (grouped && isOn_ && !on && !g->allowSwitchOff()) {
        // The last toggle that is on stays on.
        bool otherOn = false;
        for (Toggle* t : g->toggles())
            if (t != this && t->isOn()) otherOn = true;
        if (!otherOn) return;
    }
    isOn_ = on;
    // isOn_ is stored before this call, so listeners of the toggles it turns off already see this
    // one on.
    if (grouped && on) g->NotifyToggleOn(this, notify);
    showGraphic(transition_ == ToggleTransition::None);
    if (notify) {
        // The local shared_ptr keeps the event alive until Invoke returns, whatever the listeners
        // do to the toggle.
        std::shared_ptr<UIEvent> event = onValueChanged_;
        event->Invoke({core::Value(isOn_)});
    }
}

void Toggle::showGraphic(bool instant) {
    if (Graphic* g = graphic()) g->CrossFadeAlpha(isOn_ ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    setIsOn(!isOn_);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group()) {
        g->RegisterToggle(this);
        // Joining while on turns the others off silently: false keeps their listeners from being
        // called.
        if (isOn_) g->NotifyToggleOn(this, false);
    }
    showGraphic(true);
}

void Toggle::OnDisable() {
    // group_ itself is kept, so the next OnEnable joins the same group again.
    if (ToggleGroup* g = group()) g->UnregisterToggle(this);
    Selectable::OnDisable();
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Toggle>(r, "Toggle", "Engine")
        .base<Selectable>()
        .constructor<>()
        .property("isOn", &Toggle::isOn, &Toggle::setIsOn)
        .property("group", &Toggle::group, &Toggle::setGroup)
        .property("graphic", &Toggle::graphic, &Toggle::setGraphic)
        .property("toggleTransition", +[](Toggle& t) { return static_cast<int>(t.toggleTransition()); },
                  +[](Toggle& t, int v) { t.setToggleTransition(v == 0 ? Toggle::ToggleTransition::None : Toggle::ToggleTransition::Fade); })
        .property("onValueChanged", +[](Toggle& t) { return t.onValueChanged(); })
        .method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
});

} // namespace hearth::engine
