#pragma once
// One clip of an Animation component as it plays: its name there, time, speed, weight, wrap mode and whether
// it is playing (`enabled`).
#include <memory>
#include <string>

#include "core/Object.h"
#include "engine/anim/AnimationClip.h"

namespace hearth::engine {

class AnimationState : public core::Object {
public:
    AnimationState(std::string n, std::shared_ptr<AnimationClip> c) : name(std::move(n)), clip(std::move(c)) {}

    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float time = 0;
    float speed = 1;
    float weight = 1;
    bool enabled = false;
    WrapMode wrapMode = WrapMode::Default; // Default: the clip's own
    AnimationBlendMode blendMode = AnimationBlendMode::Blend;

    float length() const { return clip ? clip->length : 0; }
    WrapMode effectiveWrap() const { return wrapMode != WrapMode::Default ? wrapMode : (clip ? clip->wrapMode : WrapMode::Once); }
    // Moves time on by `dt` seconds times the speed and returns where in the clip that is; a state played
    // Once that reaches its end stops there (`enabled` turns false).
    float advance(float dt);
};

} // namespace hearth::engine
