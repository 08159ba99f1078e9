#pragma once
// The script face of a skeleton drawn in the user interface: the operations of SpineFacade on the object's
// SkeletonGraphic, found when the component wakes (`anim`), and SetAnim with a function run at every
// completion of the new entry (once per loop of a looping animation).
#include "core/Value.h"
#include "core/Weak.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "ui/SpineFacade.h"

namespace hearth::ui {

class SpineGraphic : public SpineFacade {
public:
    engine::SkeletonGraphic* anim() const { return anim_.get(); }
    using SpineFacade::SetAnim;
    float SetAnim(const std::string& name, bool loop, core::CallableRef func);

protected:
    void Awake() override;
    engine::SkeletonPlayer* player() const override;

private:
    core::Weak<engine::SkeletonGraphic> anim_;
};

} // namespace hearth::ui
