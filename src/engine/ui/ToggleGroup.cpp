/*
 * Keeps a list of registered toggles exclusive. Toggles add and remove themselves as they are
 * enabled and disabled, and one that turns on calls NotifyToggleOn, which switches the rest off.
 * EnsureValidState, run at Start, settles the state the group begins with. The list holds plain
 * pointers and owns nothing, so a toggle has to unregister before it goes away.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "core/ClassBuilder.h"
#include "engine/ui/Toggle.h"

namespace hearth::engine {

void ToggleGroup::RegisterToggle(Toggle* t) {
    // Both setGroup and OnEnable register, so a toggle already listed is skipped; the list holds
    // no duplicates and no null.
    if (t && std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) { std::erase(toggles_, t); }

void ToggleGroup::NotifyToggleOn(Toggle* t, bool sendCallback) {
    const std::vector<Toggle*> all = toggles_; // listeners may change the group
    for (Toggle* other : all)
        if (other != t && !other->destroyed() && other->isOn()) {
            // The switch-off rule does not hold here: another toggle is about to be on.
            other->isOn_ = false;
            other->showGraphic(other->toggleTransition() == Toggle::ToggleTransition::None);
            if (sendCallback) {
                std::shared_ptr<UIEvent> event = other->onValueChanged();
                event->Invoke({core::Value(false)});
            }
        }
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Toggle* t) { return t->isOn(); });
}

// The result is in registration order, and empty when none is on.
std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : toggles_)
        if (t->isOn()) out.push_back(t);
    return out;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    for (Toggle* t : toggles_)
        if (t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    const bool allowed = allowSwitchOff_;
    // Toggle::set refuses to turn off the last toggle that is on unless this flag is set, so the
    // loop needs it raised.
    allowSwitchOff_ = true;
    // A copy, since listeners called from setIsOn may change toggles_ during the loop.
    const std::vector<Toggle*> all = toggles_;
    for (Toggle* t : all)
        if (sendCallback) t->setIsOn(false);
        else t->SetIsOnWithoutNotify(false);
    allowSwitchOff_ = allowed;
}

void ToggleGroup::EnsureValidState() {
    if (!allowSwitchOff_ && !AnyTogglesOn() && !toggles_.empty()) {
        // Going through setIsOn also shows the graphic and fires the event of an awake toggle, as
        // a click would.
        toggles_.front()->setIsOn(true);
        return;
    }
    // With several on, the first registered wins: if A is off and B and C are on, B stays on and C
    // is turned off, with its event.
    if (Toggle* first = GetFirstActiveToggle()) NotifyToggleOn(first);
}

void ToggleGroup::OnDestroy() { toggles_.clear(); }

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<ToggleGroup>(r, "ToggleGroup", "Engine")
        .base<UIBehaviour>()
        .constructor<>()
        .property("allowSwitchOff", &ToggleGroup::allowSwitchOff, &ToggleGroup::setAllowSwitchOff)
        .method("RegisterToggle", &ToggleGroup::RegisterToggle)
        .method("UnregisterToggle", &ToggleGroup::UnregisterToggle)
        .method("NotifyToggleOn", +[](ToggleGroup& g, Toggle* t, std::optional<bool> send) { g.NotifyToggleOn(t, send.value_or(true)); })
        .method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn)
        .method("ActiveToggles", &ToggleGroup::ActiveToggles)
        .method("GetFirstActiveToggle", &ToggleGroup::GetFirstActiveToggle)
        .method("SetAllTogglesOff", +[](ToggleGroup& g, std::optional<bool> send) { g.SetAllTogglesOff(send.value_or(true)); })
        .method("EnsureValidState", &ToggleGroup::EnsureValidState);
});

} // namespace hearth::engine
