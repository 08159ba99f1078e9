#pragma once
// Colours a toggle's label by the toggle's state: OnColor while on, OffColor while off.
#include "core/Math.h"
#include "core/Weak.h"
#include "core/Callable.h"
#include "engine/object/Behaviour.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace hearth::ui {

class ToggleText : public engine::Behaviour {
public:
    core::Weak<engine::Text> Text;
    core::Color OnColor{1, 1, 1, 1};
    core::Color OffColor{1, 1, 1, 1};

    void Awake() override;
    void Start() override;

private:
    void colour(bool on);
    core::Weak<engine::Toggle> tog_;
    core::CallableRef listener_;
};

} // namespace hearth::ui
