/*
 * Moves one playing clip forward and exposes its settings to scripts. Animation calls advance for
 * each enabled state and applies the clip at the time it returns; the state itself does not touch
 * the scene.
 */
#include "engine/anim/AnimationState.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::engine {

float AnimationState::advance(float dt) {
    // `time` is stored unwrapped and only the result is folded into the clip. With length 1.5,
    // time 1.4 and a step of 0.2, it becomes 1.6: Loop returns about 0.1, while Once returns 1.5
    // and clears `enabled`.
    time += dt * speed;
    bool finished = false;
    const float at = AnimationClip::wrapTime(time, length(), effectiveWrap(), finished);
    if (finished) enabled = false;
    return at;
}

static const core::Registration registration([](core::TypeRegistry& r) {
    // normalizedTime is time divided by length, so it passes 1 on later loops. With a zero length
    // it reads 0, and setting it puts time at 0.
    core::ClassBuilder<AnimationState>(r, "AnimationState", "Engine")
        .onFirstUse()
        .field("name", &AnimationState::name)
        .property("clip", +[](AnimationState& s) { return s.clip; })
        .field("time", &AnimationState::time)
        .field("speed", &AnimationState::speed)
        .field("weight", &AnimationState::weight)
        .field("enabled", &AnimationState::enabled)
        .property("length", &AnimationState::length)
        .property("normalizedTime", +[](AnimationState& s) { return s.length() > 0 ? s.time / s.length() : 0.0f; },
                  +[](AnimationState& s, float n) { s.time = n * s.length(); })
        .property("wrapMode", +[](AnimationState& s) { return static_cast<int>(s.wrapMode); },
                  +[](AnimationState& s, int m) {
                      if (!(m == 0 || m == 1 || m == 2 || m == 4 || m == 8))
                          throw core::Error("AnimationState.wrapMode: " + std::to_string(m) + " is no WrapMode value");
                      s.wrapMode = static_cast<WrapMode>(m);
                  })
        .property("blendMode", +[](AnimationState& s) { return static_cast<int>(s.blendMode); },
                  +[](AnimationState& s, int m) { s.blendMode = m == 1 ? AnimationBlendMode::Additive : AnimationBlendMode::Blend; });
});

} // namespace hearth::engine
