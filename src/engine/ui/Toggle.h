#pragma once
// An on/off switch: a click flips `isOn`, and every change of `isOn` (by a click or by code) fires
// `onValueChanged` with the new state. Its `graphic` (the check mark) shows while it is on, faded when
// `toggleTransition` is Fade. In a group, turning one toggle on turns the others off (they fire first),
// and the last one that is on cannot be turned off unless the group allows it.
//
// Before the toggle wakes (a tree being built or copied) `isOn` is only stored: no event, no group.
#include <memory>

#include "core/Object.h"
#include "engine/event/PointerEventHandlers.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace hearth::engine {

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
public:
    enum class ToggleTransition { None = 0, Fade = 1 };

    bool isOn() const { return isOn_; }
    void setIsOn(bool on) { set(on, true); }
    void SetIsOnWithoutNotify(bool on) { set(on, false); }
    ToggleGroup* group() const;
    void setGroup(ToggleGroup* g);
    Graphic* graphic() const;
    void setGraphic(Graphic* g);
    ToggleTransition toggleTransition() const { return transition_; }
    void setToggleTransition(ToggleTransition t) { transition_ = t; }
    const std::shared_ptr<UIEvent>& onValueChanged() const { return onValueChanged_; }

    void OnPointerClick(PointerEventData& e) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void showGraphic(bool instant);

    bool isOn_ = false;
    core::ObjectRef group_;
    core::ObjectRef graphic_;
    ToggleTransition transition_ = ToggleTransition::Fade;
    std::shared_ptr<UIEvent> onValueChanged_ = std::make_shared<UIEvent>();
};

} // namespace hearth::engine
