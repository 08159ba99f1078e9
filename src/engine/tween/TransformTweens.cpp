/*
 * Builds each transform tween in one of three ways and plays it through Tweens. Absolute moves use
 * MoveTween, other absolute changes pass a getter and setter to Tweens::to, and the "By" family
 * goes through blend(), which adds steps to the present value. The lambdas capture the bare
 * transform pointer, so the transform also has to be the tween's target: that is what stops them
 * from running after it is destroyed.
 */
#include "engine/tween/TransformTweens.h"

#include "core/Error.h"
#include "engine/scene/Transform.h"
#include "engine/tween/JumpTween.h"
#include "engine/tween/MoveTween.h"
#include "engine/tween/Tweens.h"

namespace hearth::engine {

namespace {
using core::Vector3;

// Fails at the call that passed the null, with the operation's name, instead of at a later frame.
// Returning the pointer lets it be used inline.
Transform* need(Transform* t, const char* operation) {
    if (!t) throw core::Error(std::string("tween ") + operation + ": no transform");
    return t;
}

// The tween runs from zero to `by`, so its value is the offset covered so far. For a `by` of 10
// with linear ease, going from a quarter to half the time hands `add` a step of 2.5.
TransformTweens::Vector3Tween blend(Transform* t, Vector3 by, float duration, void (*add)(Transform&, Vector3)) {
    // A blendable tween whose getter reads nothing hands its setter just the step since the last update.
    auto tw = std::make_shared<ValueTween<Vector3>>([] { return Vector3{}; }, [t, add](const Vector3& step) { add(*t, step); },
                                                    Vector3{}, by, duration);
    // Set before the tween is played, since the setter adds what it receives: a full value in
    // place of a step would be added again at each update.
    tw->setBlendable(true);
    tw->setTarget(t);
    Tweens::add(tw);
    return tw;
}
} // namespace

TransformTweens::Vector3Tween TransformTweens::move(Transform* t, Vector3 world, float duration) {
    // MoveTween makes the transform its target itself, so no setTarget is needed here.
    auto tw = std::make_shared<MoveTween>(need(t, "move"), MoveTween::Space::World, world, duration);
    Tweens::add(tw);
    return tw;
}

TransformTweens::Vector3Tween TransformTweens::localMove(Transform* t, Vector3 local, float duration) {
    auto tw = std::make_shared<MoveTween>(need(t, "localMove"), MoveTween::Space::Local, local, duration);
    Tweens::add(tw);
    return tw;
}

TransformTweens::Vector3Tween TransformTweens::moveBy(Transform* t, Vector3 worldOffset, float duration) {
    // The position is read afresh at each step, which keeps what other tweens or code did to it in
    // between.
    return blend(need(t, "moveBy"), worldOffset, duration, [](Transform& tr, Vector3 step) { tr.setPosition(tr.position() + step); });
}

TransformTweens::Vector3Tween TransformTweens::localMoveBy(Transform* t, Vector3 offset, float duration) {
    return blend(need(t, "localMoveBy"), offset, duration,
                 [](Transform& tr, Vector3 step) { tr.setLocalPosition(tr.localPosition() + step); });
}

// Each angle runs straight to its number: from 350 to 10 it goes down through 340 degrees, not up
// through 20. Pass 370 for the short way.
TransformTweens::Vector3Tween TransformTweens::rotate(Transform* t, Vector3 degrees, float duration) {
    need(t, "rotate");
    return Tweens::to<Vector3>(t, [t] { return t->eulerAngles(); }, [t](const Vector3& v) { t->setEulerAngles(v); },
                               degrees, duration);
}

TransformTweens::Vector3Tween TransformTweens::localRotate(Transform* t, Vector3 degrees, float duration) {
    need(t, "localRotate");
    return Tweens::to<Vector3>(t, [t] { return t->localEulerAngles(); },
                               [t](const Vector3& v) { t->setLocalEulerAngles(v); }, degrees, duration);
}

TransformTweens::Vector3Tween TransformTweens::rotateBy(Transform* t, Vector3 degrees, float duration) {
    // The step stands on the left so that it turns about the world axes; swapped, it would turn
    // about the object's own. Rotations do not commute, so with several axes the sum of the steps
    // can differ from one turn by `degrees`.
    return blend(need(t, "rotateBy"), degrees, duration,
                 [](Transform& tr, Vector3 step) { tr.setRotation(core::Quaternion::euler(step) * tr.rotation()); });
}

std::shared_ptr<ValueTween<core::Quaternion>> TransformTweens::rotateQuaternion(Transform* t, core::Quaternion to, float duration) {
    need(t, "rotateQuaternion");
    return Tweens::to<core::Quaternion>(t, [t] { return t->rotation(); },
                                        [t](const core::Quaternion& q) { t->setRotation(q); }, to, duration);
}

TransformTweens::Vector3Tween TransformTweens::scale(Transform* t, Vector3 to, float duration) {
    need(t, "scale");
    return Tweens::to<Vector3>(t, [t] { return t->localScale(); }, [t](const Vector3& v) { t->setLocalScale(v); }, to, duration);
}

TransformTweens::Vector3Tween TransformTweens::scaleBy(Transform* t, Vector3 by, float duration) {
    // Adds to the scale and does not multiply it: a scale of 2 with a `by` of 1 ends at 3.
    return blend(need(t, "scaleBy"), by, duration,
                 [](Transform& tr, Vector3 step) { tr.setLocalScale(tr.localScale() + step); });
}

std::shared_ptr<ValueTween<float>> TransformTweens::scaleX(Transform* t, float to, float duration) {
    need(t, "scaleX");
    return Tweens::to<float>(t, [t] { return t->localScale().x; },
                             [t](const float& x) {
                                 // The whole scale is read again at each write, so y and z keep
                                 // changes made while this tween runs.
                                 Vector3 s = t->localScale();
                                 s.x = x;
                                 t->setLocalScale(s);
                             },
                             to, duration);
}

std::shared_ptr<Sequence> TransformTweens::localJump(Transform* t, Vector3 end, float power, int jumps, float duration) {
    need(t, "localJump");
    std::shared_ptr<Sequence> s = Tweens::sequence();
    auto jump = std::make_shared<JumpTween>(t, end, power, jumps, duration);
    Tweens::add(jump);
    // append() adopts the jump, so from here the sequence alone moves it; its play, pause and
    // other controls no longer act. The caller steers the returned sequence, whose duration is now
    // the jump's.
    s->append(jump);
    return s;
}

} // namespace hearth::engine
