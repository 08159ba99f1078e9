/*
 * Publishes the animation enums to scripts under their own names, at static initialisation. Each
 * constant is cast from the C++ enum, so the numbers are defined in one place, and renumbering an
 * enum changes what scripts see and pass.
 */
#include "engine/anim/AnimationModes.h"

#include "core/ClassBuilder.h"

namespace hearth::engine {

static const core::Registration registration([](core::TypeRegistry& r) {
    // Clamp and Once share the number 1, so a mode read back cannot tell which name was used.
    core::ClassBuilder<WrapMode>(r, "WrapMode", "Engine")
        .asEnum()
        .constant("Default", static_cast<int>(WrapMode::Default))
        .constant("Once", static_cast<int>(WrapMode::Once))
        .constant("Clamp", static_cast<int>(WrapMode::Once))
        .constant("Loop", static_cast<int>(WrapMode::Loop))
        .constant("PingPong", static_cast<int>(WrapMode::PingPong))
        .constant("ClampForever", static_cast<int>(WrapMode::ClampForever));
    core::ClassBuilder<AnimationBlendMode>(r, "AnimationBlendMode", "Engine")
        .asEnum()
        .constant("Blend", static_cast<int>(AnimationBlendMode::Blend))
        .constant("Additive", static_cast<int>(AnimationBlendMode::Additive));
    // These numbers come back as plain integers through Animation's PlayQueued binding, which
    // compares them with PlayNow.
    core::ClassBuilder<QueueMode>(r, "QueueMode", "Engine")
        .asEnum()
        .constant("CompleteOthers", static_cast<int>(QueueMode::CompleteOthers))
        .constant("PlayNow", static_cast<int>(QueueMode::PlayNow));
    core::ClassBuilder<PlayMode>(r, "PlayMode", "Engine")
        .asEnum()
        .constant("StopSameLayer", static_cast<int>(PlayMode::StopSameLayer))
        .constant("StopAll", static_cast<int>(PlayMode::StopAll));
});

} // namespace hearth::engine
