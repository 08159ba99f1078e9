#pragma once
// The base of the tutorial guide's two hole shapes (RectGuide, CircleGuide), on the overlay's root object.
// Guide(canvas, target) reads the target's corners in canvas-local units (the canvas's pivot is the origin;
// the overlay's root covers the canvas with the same origin, so these units are also its children's local
// positions) and cuts the hole there through the mask's material; SetFinger and SetDesc place the finger
// and a speech bubble at the last target's corners. Every call recomputes from the target as it is then:
// the overlay does not follow a target that moves or goes away afterwards.
//
// The children "FingerImage", "PopLeftImage" and "PopRightImage" (each bubble with a child "Text" holding a
// text widget) are looked up when the component wakes; a missing one leaves its call doing nothing.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/Math.h"
#include "core/Weak.h"
#include "engine/object/Behaviour.h"

namespace hearth::engine {
class Canvas;
class Material;
class RectTransform;
} // namespace hearth::engine

namespace hearth::ui {

class GuideBase : public engine::Behaviour {
public:
    core::Vector3 center;
    std::shared_ptr<engine::Material> material;
    core::Weak<engine::RectTransform> target;
    // The target's corners at the last Guide: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
    std::array<core::Vector3, 4> targetCorners{};
    core::Weak<engine::RectTransform> fingerImage, leftImage, rightImage;

    virtual void Guide(engine::Canvas& canvas, engine::RectTransform& target);
    void SetFinger(bool hasFinger, core::Vector3 fingerOffset);
    void SetDesc(const std::optional<std::string>& txt, core::Vector2 size, core::Vector3 txtOffset, bool dirLeft);
    // Despite the name, canvas-local: the world point seen through the canvas's camera (none for an overlay),
    // then that screen point in the canvas's rectangle.
    static core::Vector3 WorldToScreenPoint(engine::Canvas& canvas, core::Vector3 world);

    float halfWidth() const { return (targetCorners[3].x - targetCorners[0].x) * 0.5f; }
    float halfHeight() const { return (targetCorners[1].y - targetCorners[0].y) * 0.5f; }

protected:
    void Awake() override;
};

} // namespace hearth::ui
