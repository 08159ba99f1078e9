#pragma once
// A local jump: the object travels in a straight line from where it is when the jump starts to `end`, and
// rises on the way in `jumps` parabolic hops of height `power` above that line (a hop peaks half-way
// through its share of the time). TransformTweens::localJump wraps one in a sequence.
#include "core/Math.h"
#include "engine/tween/Tween.h"

namespace hearth::engine {

class Transform;

class JumpTween : public Tween {
public:
    JumpTween(Transform* target, core::Vector3 end, float power, int jumps, float duration);

protected:
    void startup() override;
    void apply(std::int64_t cycle, float eased) override;

private:
    Transform* transform_; // touched only while the target is alive
    core::Vector3 start_, end_;
    float power_;
    int jumps_;
};

} // namespace hearth::engine
