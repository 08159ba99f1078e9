/*
 * Carries out the script operations on whatever SkeletonPlayer a subclass supplies through
 * player(). Skin, slot, flip and colour calls pass through skeleton() and animation calls through
 * state(), which turn a missing component or an uninitialised skeleton into a core::Error that
 * starts with the operation's name. SetAnimSpeed needs only the player, so it also works before a
 * skeleton exists.
 */
#include "ui/SpineFacade.h"

#include "core/Error.h"
#include "engine/skeleton/SkeletonTracks.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonPlayer.h"

namespace hearth::ui {

engine::Skeleton& SpineFacade::skeleton(const char* operation) const {
    engine::SkeletonPlayer* p = player();
    if (!p) throw core::Error(std::string(operation) + ": the object has no skeleton component");
    if (!p->skeleton()) throw core::Error(std::string(operation) + ": the skeleton component is not initialised (no skeleton data)");
    return *p->skeleton();
}

engine::SkeletonTracks& SpineFacade::state(const char* operation) const {
    // Called for its checks alone: it throws before the line below can dereference a null player.
    skeleton(operation);
    return *player()->state();
}

void SpineFacade::SetSkin(const std::string& name) { skeleton("SetSkin").setSkin(name); }

void SpineFacade::SetSlot(const std::string& name, bool bShow) {
    prepareForSlots();
    engine::Skeleton& s = skeleton("SetSlot");
    for (engine::Slot& slot : s.slots()) {
        if (slot.data->name != name) continue;
        // The setup pose is read from this data, so the name is written first and the slot reset
        // afterwards; the other way round the slot would take the old attachment.
        s.data()->slots[static_cast<std::size_t>(slot.data->index)].attachmentName =
            bShow ? std::optional<std::string>(name) : std::nullopt;
        s.setSlotToSetupPose(slot);
        // A name that no slot has runs the loop out: nothing changes and no error is raised.
        return;
    }
}

void SpineFacade::SetFlipX(bool bFlipX) { skeleton("SetFlipX").flipX = bFlipX; }

void SpineFacade::SetColor(float r, float g, float b) {
    engine::Skeleton& s = skeleton("SetColor");
    s.color.r = r;
    s.color.g = g;
    s.color.b = b;
}

void SpineFacade::SetOpacity(float opacity) { skeleton("SetOpacity").color.a = opacity; }

void SpineFacade::SetAnimSpeed(float speed) {
    engine::SkeletonPlayer* p = player();
    if (!p) throw core::Error("SetAnimSpeed: the object has no skeleton component");
    p->timeScale = speed;
}

float SpineFacade::SetAnim(const std::string& name, bool loop) {
    engine::SkeletonTracks& st = state("SetAnim");
    st.setAnimation(0, name, loop);
    return st.getCurrent(0)->duration();
}

void SpineFacade::AddAnim(const std::string& name, bool loop) {
    engine::SkeletonTracks& st = state("AddAnim");
    const auto current = st.getCurrent(0);
    if (!current) throw core::Error("AddAnim(\"" + name + "\"): nothing plays on track 0");
    // With a 2 s animation current, two AddAnim calls in a row both pass 2 here.
    st.addAnimation(0, name, loop, current->duration());
}

} // namespace hearth::ui
