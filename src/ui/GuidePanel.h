#pragma once
// The tutorial guide as scripts see it: on the overlay's root, it forwards to the GuideController of the
// same object, adding the nearest canvas at or above the overlay (both found when it wakes).
//   panel:Guide(targetObject, GuideType.Rect)      cut the hole around a scene object with a RectTransform
//   panel:SetFinger(true, Vector3.New(0, 0, 0))    show the finger at the target's bottom-right corner
//   panel:SetDesc("Tap here", Vector2.New(300, 120), Vector3.New(0, 80, 0), true)   one bubble, or none
//   panel:SetClickFunc(function() ... end)         the next touch on the mask calls it, once
#include <optional>
#include <string>

#include "core/Callable.h"
#include "core/Math.h"
#include "core/Weak.h"
#include "engine/object/Behaviour.h"

namespace hearth::engine {
class Canvas;
class SceneObject;
} // namespace hearth::engine

namespace hearth::ui {

class GuideController;

class GuidePanel : public engine::Behaviour {
public:
    core::Weak<GuideController> guideController;
    core::Weak<engine::Canvas> canvas;

    // Throws core::Error when the object has no RectTransform or the overlay is not set up.
    void Guide(engine::SceneObject& target, int guideType);
    void SetFinger(bool hasFinger, core::Vector3 fingerOffset);
    void SetDesc(const std::optional<std::string>& txt, core::Vector2 size, core::Vector3 txtOffset, bool dirLeft);
    void SetClickFunc(core::CallableRef func);

protected:
    void Awake() override;

private:
    GuideController& controller() const;
};

} // namespace hearth::ui
