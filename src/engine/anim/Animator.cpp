/*
 * Plays one named clip at a time and stores parameters for scripts. Play selects a state by
 * setting current_ and time_, Update moves time_ on, and apply samples the current clip at the
 * wrapped time. Parameters do not influence which state plays.
 */
#include "engine/anim/Animator.h"

#include "core/ClassBuilder.h"
#include "engine/object/Time.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

namespace {
// Uses find because operator[] would insert missing names and cannot be used on a const map. V is
// taken from the fallback, so the fallback's type must suit the map's values.
template <class M, class V> V lookup(const M& map, const std::string& name, V fallback) {
    const auto it = map.find(name);
    return it == map.end() ? fallback : it->second;
}

// Animator states never stop: a clip played once holds its last pose.
WrapMode stateWrap(const AnimationClip& c) {
    return c.wrapMode == WrapMode::Default || c.wrapMode == WrapMode::Once ? WrapMode::ClampForever : c.wrapMode;
}
} // namespace

void Animator::AddClip(std::shared_ptr<AnimationClip> clip, const std::string& stateName) {
    if (!clip) return;
    // std::move is only a cast here; the pointer is taken by the assignment after the key has been
    // worked out, so clip->name() still reads a valid clip. Reusing the current state's name swaps
    // its clip while time_ carries on.
    clips_[stateName.empty() ? clip->name() : stateName] = std::move(clip);
}

bool Animator::Play(const std::string& name, float normalizedTime) {
    const auto it = clips_.find(name);
    // An unknown name leaves the present state and its time untouched.
    if (it == clips_.end()) return false;
    current_ = name;
    // Start points are fractions of the clip: 0.5 of a clip 1.5 long starts at 0.75.
    time_ = normalizedTime * it->second->length;
    if (sceneObjectPtr()) apply();
    return true;
}

float Animator::normalizedTime() const {
    const auto it = clips_.find(current_);
    if (it == clips_.end() || it->second->length <= 0) return 0;
    // time_ is not wrapped, so the result counts passes too: 4.5 in a clip of 1.5 gives 3.
    return time_ / it->second->length;
}

float Animator::GetFloat(const std::string& name) const { return lookup(floats_, name, 0.0f); }
int Animator::GetInteger(const std::string& name) const { return lookup(ints_, name, 0); }
bool Animator::GetBool(const std::string& name) const { return lookup(bools_, name, false); }

void Animator::apply() {
    const auto it = clips_.find(current_);
    if (it == clips_.end()) return;
    bool finished = false;
    // `finished` can be ignored because stateWrap replaces the two modes that would set it.
    it->second->SampleAnimation(sceneObject(), AnimationClip::wrapTime(time_, it->second->length, stateWrap(*it->second), finished));
}

void Animator::Update() {
    // current_ stays empty until a Play succeeds, so clips that were merely added do not move the
    // object.
    if (current_.empty()) return;
    // With a negative speed time_ can fall below 0, where wrapTime holds the first pose.
    time_ += static_cast<float>(Time::deltaTime) * speed;
    apply();
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Animator>(r, "Animator", "Engine")
        .base<Behaviour>()
        .constructor<>()
        .field("speed", &Animator::speed)
        .method("AddClip", +[](Animator& a, std::shared_ptr<AnimationClip> c, std::optional<std::string> name) {
            a.AddClip(std::move(c), name.value_or(""));
        })
        .method("HasState", +[](Animator& a, int, const std::string& name) { return a.HasState(name); })
        .method("Play", +[](Animator& a, const std::string& name, std::optional<int>, std::optional<float> at) {
            // Without a start point the state begins at 0.
            return a.Play(name, at.value_or(0));
        })
        .property("currentState", +[](Animator& a) { return a.currentState(); })
        .property("normalizedTime", &Animator::normalizedTime)
        .method("SetFloat", &Animator::SetFloat)
        .method("GetFloat", &Animator::GetFloat)
        .method("SetInteger", &Animator::SetInteger)
        .method("GetInteger", &Animator::GetInteger)
        .method("SetBool", &Animator::SetBool)
        .method("GetBool", &Animator::GetBool)
        .method("SetTrigger", &Animator::SetTrigger)
        .method("ResetTrigger", &Animator::ResetTrigger)
        .method("GetTrigger", &Animator::GetTrigger);
});

} // namespace hearth::engine
