/*
 * Connects the shared skeleton operations to a SkeletonAnimation on the same scene object and
 * offers them to scripts. Awake looks that component up once and keeps it weakly; the inherited
 * operations reach it through player(), so once it is gone they get null and throw an error
 * instead of touching a dead object.
 */
#include "ui/SpineAnim.h"

#include "core/ClassBuilder.h"
#include "engine/scene/SceneObject.h"

namespace hearth::ui {

void SpineAnim::Awake() { anim_ = core::Weak<engine::SkeletonAnimation>(sceneObject().GetComponent<engine::SkeletonAnimation>()); }

engine::SkeletonPlayer* SpineAnim::player() const {
    engine::SkeletonAnimation* a = anim_.get();
    return a ? &a->player : nullptr;
}

void SpineAnim::prepareForSlots() {
    // Without skeleton data the call is skipped; the skeleton() check that follows in SetSlot then
    // throws if there is still no skeleton.
    if (engine::SkeletonAnimation* a = anim_.get(); a && !a->valid() && a->player.skeletonData()) a->Initialize(false);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<SpineAnim>(r, "SpineAnim")
        .base<engine::Behaviour>()
        .constructor<>()
        .property("anim", &SpineAnim::anim)
        .method("SetSkin", &SpineAnim::SetSkin)
        .method("SetSlot", &SpineAnim::SetSlot)
        .method("SetFlipX", &SpineAnim::SetFlipX)
        .method("SetColor", &SpineAnim::SetColor)
        .method("SetOpacity", &SpineAnim::SetOpacity)
        .method("SetAnimSpeed", &SpineAnim::SetAnimSpeed)
        .method("SetAnim", &SpineAnim::SetAnim)
        .method("AddAnim", &SpineAnim::AddAnim);
});

} // namespace hearth::ui
