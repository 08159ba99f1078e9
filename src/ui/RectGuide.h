#pragma once
// The rectangular hole: the target's own rectangle, half-extents "_SliderX" and "_SliderY" on the mask's
// material (with "_Center" from the base).
#include "ui/GuideBase.h"

namespace hearth::ui {

class RectGuide : public GuideBase {
public:
    void Guide(engine::Canvas& canvas, engine::RectTransform& target) override;
};

} // namespace hearth::ui
