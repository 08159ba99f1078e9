/*
 * Moves a character by adding the motion to its object's position, and records the velocity, which
 * scripts can read but not set.
 */
#include "engine/world/CharacterController.h"

#include "core/ClassBuilder.h"
#include "engine/object/Time.h"
#include "engine/scene/Transform.h"

namespace hearth::engine {

int CharacterController::Move(core::Vector3 motion) {
    if (Transform* t = transform()) t->setPosition(t->position() + motion);
    const float dt = static_cast<float>(Time::deltaTime);
    // A motion of 0.1 in a frame of 0.02 seconds gives 5 per second. When deltaTime is 0 the
    // velocity is zero, which avoids dividing by zero.
    velocity = dt > 0 ? motion * (1 / dt) : core::Vector3{};
    return 0;
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<CharacterController>(r, "CharacterController", "Engine")
        .base<SolidCollider>()
        .constructor<>()
        .onFirstUse()
        .field("radius", &CharacterController::radius)
        .field("height", &CharacterController::height)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("stepOffset", &CharacterController::stepOffset)
        .property("velocity", +[](CharacterController& c) { return c.velocity; })
        .property("isGrounded", +[](CharacterController&) { return false; })
        .method("Move", &CharacterController::Move);
});

} // namespace hearth::engine
