#pragma once
// The tutorial guide's controller, on the overlay's root beside the mask image, its button and the two
// shapes. It switches the mask between the two cut-out materials, forwards Guide, SetFinger and SetDesc to
// the shape of the current type, and is the mask's raycast filter:
//   - no target yet: the mask takes every touch;
//   - a one-shot click function is set: the mask takes every touch, the hole included, and a click on it
//     calls the function once (the field is cleared when the call returns, so a function that sets a new
//     one loses it);
//   - otherwise a touch inside the target's rectangle (for both shapes) passes through to what lies below,
//     and one outside is swallowed.
// A target destroyed while highlighted leaves the mask taking every touch: there is nothing to reach.
//
// When it wakes it takes the image of its object as `mask`, and then needs both materials: without them it
// raises "材质未赋值" and sets up nothing more (no shapes, no button hook; Guide then fails clearly).
#include <memory>
#include <optional>
#include <string>

#include "core/Callable.h"
#include "core/Weak.h"
#include "engine/event/RaycastFilter.h"
#include "engine/object/Behaviour.h"
#include "ui/GuideType.h"

namespace hearth::engine {
class Canvas;
class Image;
class Material;
class RectTransform;
} // namespace hearth::engine

namespace hearth::ui {

class CircleGuide;
class GuideBase;
class RectGuide;

class GuideController : public engine::Behaviour, public engine::RaycastFilter {
public:
    core::Weak<CircleGuide> circleGuide;
    core::Weak<RectGuide> rectGuide;
    std::shared_ptr<engine::Material> rectMat, circleMat;
    core::Weak<engine::Image> mask;
    core::Weak<engine::RectTransform> target;
    int guideType = static_cast<int>(GuideType::Rect);
    core::CallableRef luaFunction;

    void Guide(engine::Canvas& canvas, engine::RectTransform& target, int guideType);
    void SetFinger(bool hasFinger, core::Vector3 fingerOffset);
    void SetDesc(const std::optional<std::string>& txt, core::Vector2 size, core::Vector3 txtOffset, bool dirLeft);
    void SetClickFunc(core::CallableRef func) { luaFunction = std::move(func); }
    void OnBgClick();

    bool isRaycastLocationValid(core::Vector2 sp, engine::Camera* eventCamera) override;
    bool IsRaycastLocationValid(core::Vector2 sp, engine::Camera* eventCamera) { return isRaycastLocationValid(sp, eventCamera); }

protected:
    void Awake() override;

private:
    // The shape of the current type, or null (another type, or a controller that was never set up).
    GuideBase* currentShape() const;
    bool hasTarget_ = false;
};

} // namespace hearth::ui
