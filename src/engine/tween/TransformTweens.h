#pragma once
// Tweens of a transform, made and played through Tweens with the transform as their target (so
// Tweens::kill(transform) stops them, and they stop when it is destroyed). Durations are in seconds; each
// tween has the default ease until told otherwise.
//
// Rotations by Euler angles interpolate the angles themselves, so turns beyond 360 degrees are whole turns.
// The "By" tweens are blendable: each adds what it moved since its last update to the transform as it is
// then, so several of them (and other changes) add up; a blendable rotation turns about the world axes.
#include <memory>

#include "core/Math.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/ValueTween.h"

namespace hearth::engine {

class Transform;

class TransformTweens {
public:
    using Vector3Tween = std::shared_ptr<ValueTween<core::Vector3>>;

    static Vector3Tween move(Transform* t, core::Vector3 world, float duration);
    static Vector3Tween localMove(Transform* t, core::Vector3 local, float duration);
    static Vector3Tween moveBy(Transform* t, core::Vector3 worldOffset, float duration);
    static Vector3Tween localMoveBy(Transform* t, core::Vector3 offset, float duration);

    // World Euler angles, from the present ones to `degrees`.
    static Vector3Tween rotate(Transform* t, core::Vector3 degrees, float duration);
    static Vector3Tween localRotate(Transform* t, core::Vector3 degrees, float duration);
    static Vector3Tween rotateBy(Transform* t, core::Vector3 degrees, float duration);
    static std::shared_ptr<ValueTween<core::Quaternion>> rotateQuaternion(Transform* t, core::Quaternion to, float duration);

    static Vector3Tween scale(Transform* t, core::Vector3 to, float duration);
    static Vector3Tween scaleBy(Transform* t, core::Vector3 by, float duration);
    // The x scale alone (a float tween).
    static std::shared_ptr<ValueTween<float>> scaleX(Transform* t, float to, float duration);

    // A sequence that holds one local jump (JumpTween.h) to `end`: `jumps` hops of height `power`.
    static std::shared_ptr<Sequence> localJump(Transform* t, core::Vector3 end, float power, int jumps, float duration);
};

} // namespace hearth::engine
