/*
 * Supplies the getter and setter through which a move takes the general value-tween path, with
 * local or world space chosen once at construction.
 */
#include "engine/tween/MoveTween.h"

namespace hearth::engine {

namespace {
// The lambdas hold a bare pointer, so the tween's target must be this same transform and be found
// alive before they run.
ValueTween<core::Vector3>::Getter getterOf(Transform* t, MoveTween::Space space) {
    if (space == MoveTween::Space::Local) return [t] { return t->localPosition(); };
    return [t] { return t->position(); };
}

ValueTween<core::Vector3>::Setter setterOf(Transform* t, MoveTween::Space space) {
    if (space == MoveTween::Space::Local) return [t](const core::Vector3& v) { t->setLocalPosition(v); };
    return [t](const core::Vector3& v) { t->setPosition(v); };
}
} // namespace

MoveTween::MoveTween(Transform* transform, Space space, core::Vector3 end, float duration)
    : ValueTween<core::Vector3>(getterOf(transform, space), setterOf(transform, space), core::Vector3{}, end, duration),
      transform_(transform), alive_(transform), space_(space) {
    setTarget(transform);
    setDirectMove();
}

} // namespace hearth::engine
