#pragma once
// Makes its toggles exclusive: at most one is on (exactly one unless `allowSwitchOff`). Toggles join by
// naming the group; when the group starts without `allowSwitchOff` and none is on, the first one turns on.
#include <vector>

#include "engine/ui/UIBehaviour.h"

namespace hearth::engine {

class Toggle;

class ToggleGroup : public UIBehaviour {
public:
    bool allowSwitchOff() const { return allowSwitchOff_; }
    void setAllowSwitchOff(bool on) { allowSwitchOff_ = on; }

    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    // Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle* t, bool sendCallback = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    void SetAllTogglesOff(bool sendCallback = true);
    // Exactly one on unless switching off is allowed; at most one in any case.
    void EnsureValidState();
    const std::vector<Toggle*>& toggles() const { return toggles_; }

protected:
    void Start() override { EnsureValidState(); }
    void OnDestroy() override;

private:
    bool allowSwitchOff_ = false;
    std::vector<Toggle*> toggles_;
};

} // namespace hearth::engine
