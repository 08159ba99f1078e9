/*
 * Places a transform on the straight local line from its position at startup to the end point,
 * then lifts y by the current hop's arc.
 */
#include "engine/tween/JumpTween.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Transform.h"

namespace hearth::engine {

JumpTween::JumpTween(Transform* target, core::Vector3 end, float power, int jumps, float duration)
    : transform_(target), end_(end), power_(power), jumps_(std::max(1, jumps)) {
    setDuration(duration);
    setTarget(target);
    setEase(Ease::Linear);
}

void JumpTween::startup() { start_ = transform_->localPosition(); }

void JumpTween::apply(std::int64_t, float eased) {
    const float hops = eased * static_cast<float>(jumps_);
    const float u = hops - std::floor(hops);
    // Two jumps of power 3 at eased 0.25 give u = 0.5 and an arc of 3.
    const float arc = eased >= 1 ? 0 : power_ * 4 * u * (1 - u);
    core::Vector3 p = start_ + (end_ - start_) * eased;
    p.y += arc;
    transform_->setLocalPosition(p);
}

} // namespace hearth::engine
