/*
 * Measures a target rectangle in the canvas's local space and places a finger image and a text
 * bubble around it. Awake looks up the child images, Guide stores the target's corners and centre,
 * and SetFinger and SetDesc read those corners, so they must run after Guide and again whenever
 * the target changes. Child images that were not found are skipped.
 */
#include "ui/GuideBase.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/asset/Material.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/RectTransformUtility.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace hearth::ui {

namespace {

core::Weak<engine::RectTransform> child(engine::Transform& root, const char* name) {
    engine::Transform* t = root.Find(name);
    return core::Weak<engine::RectTransform>(t ? dynamic_cast<engine::RectTransform*>(t) : nullptr);
}

} // namespace

void GuideBase::Awake() {
    fingerImage = child(*transform(), "FingerImage");
    leftImage = child(*transform(), "PopLeftImage");
    rightImage = child(*transform(), "PopRightImage");
}

// Goes from world to screen and on to the canvas's own plane, so despite the name the result is in
// canvas-local units. A point that cannot be converted gives the canvas origin, (0, 0, 0).
core::Vector3 GuideBase::WorldToScreenPoint(engine::Canvas& canvas, core::Vector3 world) {
    const engine::Camera* cam = canvas.camera();
    const core::Vector2 screen = engine::RectTransformUtility::WorldToScreenPoint(cam, world);
    const auto* rect = dynamic_cast<const engine::RectTransform*>(canvas.transform());
    if (rect == nullptr) throw core::Error("Guide: the canvas '" + canvas.sceneObject().name() + "' has no RectTransform");
    const core::Vector2 local =
        engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screen, cam).value_or(core::Vector2{});
    return {local.x, local.y, 0};
}

void GuideBase::Guide(engine::Canvas& canvas, engine::RectTransform& t) {
    target = core::Weak<engine::RectTransform>(&t);
    const std::array<core::Vector3, 4> world = t.GetWorldCorners();
    for (std::size_t i = 0; i < 4; ++i) targetCorners[i] = WorldToScreenPoint(canvas, world[i]);
    // Corners 0 to 3 span the width and 0 to 1 the height, for a target that is not rotated
    // against the canvas. With corner 0 at (-100, -20), corner 3 at x 60 and corner 1 at y 40, the
    // centre is (-20, 10).
    center.x = targetCorners[0].x + (targetCorners[3].x - targetCorners[0].x) * 0.5f;
    center.y = targetCorners[0].y + (targetCorners[1].y - targetCorners[0].y) * 0.5f;
    const auto* image = GetComponent<engine::Image>();
    material = image ? image->material() : nullptr;
    if (material) material->SetVector("_Center", {center.x, center.y, center.z, 0});
}

void GuideBase::SetFinger(bool hasFinger, core::Vector3 fingerOffset) {
    engine::RectTransform* finger = fingerImage.get();
    if (finger == nullptr) return;
    if (!hasFinger) {
        finger->sceneObject().SetActive(false);
        return;
    }
    finger->sceneObject().SetActive(true);
    const core::Rect r = finger->rect();
    const core::Vector3& corner = targetCorners[3];
    // Half the image's size puts its top left on corner 3 when its pivot is central: a corner at
    // (100, -50) and a 40 by 60 image give (120, -80).
    finger->setLocalPosition(core::Vector3{corner.x + r.width * 0.5f, corner.y - r.height * 0.5f, corner.z} + fingerOffset);
}

void GuideBase::SetDesc(const std::optional<std::string>& txt, core::Vector2 size, core::Vector3 txtOffset, bool dirLeft) {
    engine::RectTransform* left = leftImage.get();
    engine::RectTransform* right = rightImage.get();
    if (!txt || txt->empty()) {
        if (left) left->sceneObject().SetActive(false);
        if (right) right->sceneObject().SetActive(false);
        return;
    }
    engine::RectTransform* shown = dirLeft ? left : right;
    // The other bubble is hidden even when the wanted one does not exist.
    if (engine::RectTransform* hidden = dirLeft ? right : left) hidden->sceneObject().SetActive(false);
    if (shown == nullptr) return;
    shown->sceneObject().SetActive(true);
    shown->setSizeDelta(size);
    // Corners 1 and 2 bound the top edge, so `txtOffset` counts from the middle of that edge.
    const core::Vector3 mid = (targetCorners[1] + targetCorners[2]) * 0.5f;
    shown->setLocalPosition(mid + txtOffset);
    if (engine::Transform* label = shown->Find("Text"))
        if (auto* text = label->sceneObject().GetComponent<engine::Text>()) text->setText(*txt);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<GuideBase>(r, "GuideBase")
        .base<engine::Behaviour>()
        .field("center", &GuideBase::center)
        .property("material", +[](GuideBase& g) { return g.material; })
        .property("target", +[](GuideBase& g) { return g.target.get(); })
        .property("targetCorners", +[](GuideBase& g) {
            // A copy: changes scripts make to the list do not reach the stored corners.
            return std::vector<core::Vector3>(g.targetCorners.begin(), g.targetCorners.end());
        })
        .property("fingerImage", +[](GuideBase& g) { return g.fingerImage.get(); })
        .property("leftImage", +[](GuideBase& g) { return g.leftImage.get(); })
        .property("rightImage", +[](GuideBase& g) { return g.rightImage.get(); })
        .method("SetFinger", &GuideBase::SetFinger)
        .method("SetDesc", &GuideBase::SetDesc);
});

} // namespace hearth::ui
