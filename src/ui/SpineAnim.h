#pragma once
// The script face of a skeleton drawn in the scene: the operations of SpineFacade on the object's
// SkeletonAnimation, found when the component wakes (`anim`).
#include "core/Weak.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "ui/SpineFacade.h"

namespace hearth::ui {

class SpineAnim : public SpineFacade {
public:
    engine::SkeletonAnimation* anim() const { return anim_.get(); }

protected:
    void Awake() override;
    engine::SkeletonPlayer* player() const override;
    // Initialises the skeleton when it is not yet, never overwriting one that exists.
    void prepareForSlots() override;

private:
    core::Weak<engine::SkeletonAnimation> anim_;
};

} // namespace hearth::ui
