#pragma once
// The round hole: a circle through the target's corners (radius `r`, the target's half-diagonal), given to
// the mask's material as "_Slider" (with "_Center" from the base). Touches still pass only inside the
// target's rectangle, which is smaller than the visible hole.
#include "ui/GuideBase.h"

namespace hearth::ui {

class CircleGuide : public GuideBase {
public:
    float r = 0;

    void Guide(engine::Canvas& canvas, engine::RectTransform& target) override;
};

} // namespace hearth::ui
