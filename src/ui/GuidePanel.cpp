/*
 * Turns a scene object into the canvas and rectangle that GuideController needs, and forwards the
 * other calls unchanged. Awake must have run first, because the controller and canvas are looked
 * up only there and each later call goes through those weak references. A missing part surfaces as
 * an error naming the object concerned, not as a silent no-op.
 */
#include "ui/GuidePanel.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "ui/GuideController.h"

namespace hearth::ui {

void GuidePanel::Awake() {
    guideController = core::Weak<GuideController>(GetComponent<GuideController>());
    canvas = core::Weak<engine::Canvas>(sceneObject().GetComponentInParent<engine::Canvas>());
}

// Every forwarding method goes through here, so each throws when the controller was never found or
// has since been destroyed.
GuideController& GuidePanel::controller() const {
    GuideController* c = guideController.get();
    if (c == nullptr) throw core::Error("GuidePanel: '" + sceneObject().name() + "' has no GuideController");
    return *c;
}

void GuidePanel::Guide(engine::SceneObject& target, int guideType) {
    // Only an object whose transform is a RectTransform has the rectangle the shapes measure; a
    // plain transform makes the cast null.
    auto* rect = dynamic_cast<engine::RectTransform*>(target.transform());
    if (rect == nullptr) throw core::Error("GuidePanel.Guide: '" + target.name() + "' has no RectTransform");
    engine::Canvas* c = canvas.get();
    if (c == nullptr) throw core::Error("GuidePanel.Guide: '" + sceneObject().name() + "' is on no canvas");
    // All lookups succeed before the controller records anything, so a failed one leaves the
    // previous target and hole as they were. The type is passed on unchecked.
    controller().Guide(*c, *rect, guideType);
}

void GuidePanel::SetFinger(bool hasFinger, core::Vector3 fingerOffset) { controller().SetFinger(hasFinger, fingerOffset); }

void GuidePanel::SetDesc(const std::optional<std::string>& txt, core::Vector2 size, core::Vector3 txtOffset, bool dirLeft) {
    controller().SetDesc(txt, size, txtOffset, dirLeft);
}

void GuidePanel::SetClickFunc(core::CallableRef func) { controller().SetClickFunc(std::move(func)); }

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<GuidePanel>(r, "GuidePanel")
        .base<engine::Behaviour>()
        .constructor<>()
        .property("guideController", +[](GuidePanel& p) { return p.guideController.get(); })
        .property("canvas", +[](GuidePanel& p) { return p.canvas.get(); })
        .method("Guide", &GuidePanel::Guide)
        .method("SetFinger", &GuidePanel::SetFinger)
        .method("SetDesc", &GuidePanel::SetDesc)
        .method("SetClickFunc", &GuidePanel::SetClickFunc);
});

} // namespace hearth::ui
