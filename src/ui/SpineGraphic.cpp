/*
 * Connects the shared skeleton operations to a SkeletonGraphic on the same scene object, found in
 * Awake and handed out by player(), and adds a SetAnim that reports completions to a script
 * function. It leaves prepareForSlots as the empty default, so SetSlot on a skeleton that is not
 * initialised throws.
 */
#include "ui/SpineGraphic.h"

#include "core/ClassBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/skeleton/SkeletonTracks.h"

namespace hearth::ui {

void SpineGraphic::Awake() { anim_ = core::Weak<engine::SkeletonGraphic>(sceneObject().GetComponent<engine::SkeletonGraphic>()); }

engine::SkeletonPlayer* SpineGraphic::player() const {
    engine::SkeletonGraphic* g = anim_.get();
    return g ? &g->player : nullptr;
}

float SpineGraphic::SetAnim(const std::string& name, bool loop, core::CallableRef func) {
    engine::SkeletonTracks& st = state("SetAnim");
    std::shared_ptr<engine::TrackEntry> entry = st.setAnimation(0, name, loop);
    // The handler sits on this entry alone and holds its own reference to the function. A null
    // function adds no handler, which leaves the same behaviour as the two-argument SetAnim.
    if (func) entry->handlers.complete.push_back([func](engine::TrackEntry&) { func->call(); });
    return st.getCurrent(0)->duration();
}

static const core::Registration registration([](core::TypeRegistry& r) {
    // SetAnim is registered twice under one name; the casts pick the overload, since its bare
    // address would be ambiguous.
    core::ClassBuilder<SpineGraphic>(r, "SpineGraphic")
        .base<engine::Behaviour>()
        .constructor<>()
        .property("anim", &SpineGraphic::anim)
        .method("SetSkin", &SpineGraphic::SetSkin)
        .method("SetSlot", &SpineGraphic::SetSlot)
        .method("SetFlipX", &SpineGraphic::SetFlipX)
        .method("SetColor", &SpineGraphic::SetColor)
        .method("SetOpacity", &SpineGraphic::SetOpacity)
        .method("SetAnimSpeed", &SpineGraphic::SetAnimSpeed)
        .method("SetAnim", static_cast<float (SpineFacade::*)(const std::string&, bool)>(&SpineFacade::SetAnim))
        .method("SetAnim", static_cast<float (SpineGraphic::*)(const std::string&, bool, core::CallableRef)>(&SpineGraphic::SetAnim))
        .method("AddAnim", &SpineGraphic::AddAnim);
});

} // namespace hearth::ui
