/*
 * Drives one of two hole shapes and decides which touches the mask keeps. Awake collects the mask
 * and both shapes from its own object; Guide then records the target and type, swaps the mask's
 * material and hands the cutting to the chosen shape. The recorded type steers later SetFinger and
 * SetDesc calls, so Guide comes before them. The recorded target and the pending click function
 * together decide the raycast answer, and a button click reaches OnBgClick, which uses that
 * function up.
 */
#include "ui/GuideController.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/asset/Material.h"
#include "engine/asset/ValueConversions.h"
#include "engine/render/Camera.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/RectTransformUtility.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIEvent.h"
#include "ui/CircleGuide.h"
#include "ui/RectGuide.h"

namespace hearth::ui {

void GuideController::Awake() {
    mask = core::Weak<engine::Image>(GetComponent<engine::Image>());
    // Both materials must be assigned before this component wakes, since the shape lookups and the
    // button hook below are skipped once this throws.
    if (!rectMat || !circleMat) throw core::Error("材质未赋值");
    circleGuide = core::Weak<CircleGuide>(GetComponent<CircleGuide>());
    rectGuide = core::Weak<RectGuide>(GetComponent<RectGuide>());
    if (auto* button = GetComponent<engine::Button>()) {
        // The listener holds the controller weakly, so a click arriving after the controller is
        // gone finds null and does nothing.
        const core::Weak<GuideController> self(this);
        button->clickEvent()->AddListener(std::make_shared<core::NativeCallable>([self](const core::Values&) {
            if (GuideController* c = self.get()) c->OnBgClick();
            return core::Values{};
        }));
    }
}

void GuideController::Guide(engine::Canvas& canvas, engine::RectTransform& t, int type) {
    // Target and type are stored before the type is checked: with type 2, say, the raycast filter
    // follows the new target, but no material changes, no hole is cut, and currentShape gives
    // null.
    target = core::Weak<engine::RectTransform>(&t);
    hasTarget_ = true;
    guideType = type;
    const bool circle = type == static_cast<int>(GuideType::Circle);
    if (!circle && type != static_cast<int>(GuideType::Rect)) return;
    // One arm is cast to GuideBase because pointers to two sibling classes have no common type for
    // the conditional. Null means the component is absent or Awake stopped before looking it up.
    GuideBase* shape = circle ? static_cast<GuideBase*>(circleGuide.get()) : rectGuide.get();
    if (shape == nullptr)
        throw core::Error("GuideController.Guide: '" + sceneObject().name() + "' has no " +
                          (circle ? "CircleGuide" : "RectGuide") + " set up (are both materials assigned?)");
    // The material goes on the mask before the shape runs, because the shape cuts its hole through
    // the mask's material.
    if (engine::Image* image = mask.get()) image->setMaterial(circle ? circleMat : rectMat);
    shape->Guide(canvas, t);
}

GuideBase* GuideController::currentShape() const {
    if (guideType == static_cast<int>(GuideType::Circle)) return circleGuide.get();
    if (guideType == static_cast<int>(GuideType::Rect)) return rectGuide.get();
    return nullptr;
}

void GuideController::SetFinger(bool hasFinger, core::Vector3 fingerOffset) {
    if (GuideBase* shape = currentShape()) shape->SetFinger(hasFinger, fingerOffset);
}

void GuideController::SetDesc(const std::optional<std::string>& txt, core::Vector2 size, core::Vector3 txtOffset,
                              bool dirLeft) {
    if (GuideBase* shape = currentShape()) shape->SetDesc(txt, size, txtOffset, dirLeft);
}

void GuideController::OnBgClick() {
    if (!luaFunction) return;
    // This copy keeps the callable alive through the call, even if the function replaces or clears
    // the field through SetClickFunc.
    const core::CallableRef func = luaFunction;
    // One click, one call: the field is cleared when the call ends, even when the function raised, so a
    // broken function cannot keep the hole closed.
    struct Clear {
        core::CallableRef& field;
        ~Clear() { field = nullptr; }
    } clear{luaFunction};
    func->call();
}

// True keeps the touch on the mask, false lets it through. For a target covering screen x 100 to
// 300, a touch at x 200 within its height gives false and one at x 350 gives true, provided no
// click function is pending.
bool GuideController::isRaycastLocationValid(core::Vector2 sp, engine::Camera* eventCamera) {
    if (!hasTarget_) return true;
    if (luaFunction) return true;
    const engine::RectTransform* t = target.get();
    if (t == nullptr) return true;
    return !engine::RectTransformUtility::RectangleContainsScreenPoint(*t, sp, eventCamera);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<GuideController>(r, "GuideController")
        .base<engine::Behaviour>()
        .constructor<>()
        .property("rectMat", +[](GuideController& c) { return c.rectMat; },
                  +[](GuideController& c, const core::Value& v) { c.rectMat = engine::materialFromValue(v, "GuideController.rectMat"); })
        .property("circleMat", +[](GuideController& c) { return c.circleMat; },
                  +[](GuideController& c, const core::Value& v) {
                      c.circleMat = engine::materialFromValue(v, "GuideController.circleMat");
                  })
        .property("circleGuide", +[](GuideController& c) { return static_cast<GuideBase*>(c.circleGuide.get()); })
        .property("rectGuide", +[](GuideController& c) { return static_cast<GuideBase*>(c.rectGuide.get()); })
        .property("mask", +[](GuideController& c) { return c.mask.get(); })
        .property("target", +[](GuideController& c) { return c.target.get(); })
        .property("guideType", +[](GuideController& c) { return c.guideType; })
        .method("SetClickFunc", &GuideController::SetClickFunc)
        .method("OnBgClick", &GuideController::OnBgClick)
        .method("IsRaycastLocationValid", &GuideController::IsRaycastLocationValid);
});

} // namespace hearth::ui
