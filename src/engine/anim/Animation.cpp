/*
 * Plays named clip states on a scene object. AddClip fills states_, Play enables one state, and
 * each Update advances the enabled ones, applies their poses in list order and, once none is left
 * playing, starts the next queued name. A state's enabled flag is the only record that it is
 * playing, so scripts holding a state can start or stop it directly. The queue holds names, which
 * are looked up only when their turn comes.
 */
#include "engine/anim/Animation.h"

#include <algorithm>

#include "core/ClassBuilder.h"
#include "engine/object/Time.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

void Animation::AddClip(std::shared_ptr<AnimationClip> c, const std::string& name) {
    if (!c) return;
    const std::string key = name.empty() ? c->name() : name;
    auto state = std::make_shared<AnimationState>(key, c);
    // The mode is copied here, so changing the component's wrapMode later leaves existing states
    // alone.
    state->wrapMode = wrapMode;
    for (auto& s : states_)
        if (s->name == key) {
            // The new state takes the old one's place in the list, which keeps the order in which
            // poses overwrite each other. It starts disabled, so replacing a playing state stops
            // it, and a script still holding the old state no longer affects this component.
            s = state;
            return;
        }
    states_.push_back(std::move(state));
}

void Animation::RemoveClip(const std::string& name) {
    std::erase_if(states_, [&](const auto& s) { return s->name == name; });
}

std::shared_ptr<AnimationState> Animation::GetState(const std::string& name) const {
    for (const auto& s : states_)
        if (s->name == name) return s;
    return nullptr;
}

bool Animation::Play(const std::string& name) {
    // The default clip becomes a state only when it is first asked for, so that setting `clip`
    // alone is enough to play it.
    if (name.empty() && clip && !GetState(clip->name())) AddClip(clip, clip->name());
    auto state = GetState(name.empty() ? (clip ? clip->name() : std::string()) : name);
    if (!state) return false;
    for (auto& s : states_) s->enabled = false;
    // An explicit Play cancels whatever was waiting; Update relies on saving the queue around its
    // own call.
    queued_.clear();
    state->enabled = true;
    state->time = 0;
    if (sceneObjectPtr()) apply(*state, 0);
    return true;
}

bool Animation::PlayQueued(const std::string& name, QueueMode mode) {
    if (!GetState(name)) return false;
    // With nothing playing there is nothing to wait for, so CompleteOthers also starts at once.
    // Behind a Loop, PingPong or ClampForever state the name waits until that state is stopped, as
    // those modes do not finish by themselves.
    if (mode == QueueMode::PlayNow || !isPlaying()) return Play(name);
    queued_.push_back(name);
    return true;
}

// The object keeps the pose it had, since no clip is applied here. Stopping a single name leaves
// the queue, so the next Update may start a queued state.
void Animation::Stop(const std::string& name) {
    for (auto& s : states_)
        if (name.empty() || s->name == name) {
            s->enabled = false;
            s->time = 0;
        }
    if (name.empty()) queued_.clear();
}

void Animation::Rewind(const std::string& name) {
    for (auto& s : states_)
        if (name.empty() || s->name == name) s->time = 0;
}

bool Animation::IsPlaying(const std::string& name) const {
    auto s = GetState(name);
    return s && s->enabled;
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const auto& s) { return s->enabled; });
}

void Animation::apply(const AnimationState& s, float at) {
    if (s.clip) s.clip->SampleAnimation(sceneObject(), at);
}

void Animation::Sample() {
    for (auto& s : states_)
        if (s->enabled) {
            bool finished = false;
            // Time is not moved and `finished` is dropped, so sampling does not stop a state even
            // at its end.
            apply(*s, AnimationClip::wrapTime(s->time, s->length(), s->effectiveWrap(), finished));
        }
}

void Animation::Start() {
    // The isPlaying test keeps a Play made before Start from being restarted or replaced by the
    // default clip.
    if (playAutomatically && clip && !isPlaying()) Play();
}

void Animation::Update() {
    const float dt = static_cast<float>(Time::deltaTime);
    // A copy: a state's clip may not change the list, but scripts called back later could.
    const auto states = states_;
    // advance may disable the state during this very call, yet its result is still applied, so a
    // finished clip leaves its last pose.
    for (const auto& s : states)
        if (s->enabled) apply(*s, s->advance(dt));
    if (!isPlaying() && !queued_.empty()) {
        const std::string next = queued_.front();
        queued_.erase(queued_.begin());
        // Play clears the queue, so the remaining names are set aside and put back. If the state
        // has been removed meanwhile, Play returns false, the name is gone from the queue and the
        // following one is tried next Update.
        auto keep = queued_;
        Play(next);
        queued_ = keep;
    }
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Animation>(r, "Animation", "Engine")
        .base<Behaviour>()
        .constructor<>()
        .onFirstUse()
        .property("clip", +[](Animation& a) { return a.clip; },
                  +[](Animation& a, std::shared_ptr<AnimationClip> c) { a.clip = std::move(c); })
        .field("playAutomatically", &Animation::playAutomatically)
        .property("wrapMode", +[](Animation& a) { return static_cast<int>(a.wrapMode); },
                  +[](Animation& a, int m) {
                      // A number outside the enum becomes Default here instead of raising an
                      // error.
                      a.wrapMode = (m == 1 || m == 2 || m == 4 || m == 8) ? static_cast<WrapMode>(m) : WrapMode::Default;
                  })
        .property("isPlaying", +[](Animation& a) { return a.isPlaying(); })
        .method("AddClip", +[](Animation& a, std::shared_ptr<AnimationClip> c, std::optional<std::string> name) {
            a.AddClip(std::move(c), name.value_or(""));
        })
        .method("RemoveClip", &Animation::RemoveClip)
        .method("GetState", &Animation::GetState)
        .method("GetClipCount", &Animation::GetClipCount)
        .method("Play", +[](Animation& a, std::optional<std::string> name, std::optional<int>) {
            return a.Play(name.value_or(""));
        })
        .method("CrossFade", +[](Animation& a, const std::string& name, std::optional<float>) { return a.Play(name); })
        .method("PlayQueued", +[](Animation& a, const std::string& name, std::optional<int> mode) {
            // A missing mode, or a number other than PlayNow's, counts as CompleteOthers.
            return a.PlayQueued(name, mode.value_or(0) == static_cast<int>(QueueMode::PlayNow) ? QueueMode::PlayNow
                                                                                             : QueueMode::CompleteOthers);
        })
        .method("Stop", +[](Animation& a, std::optional<std::string> name) { a.Stop(name.value_or("")); })
        .method("Rewind", +[](Animation& a, std::optional<std::string> name) { a.Rewind(name.value_or("")); })
        .method("IsPlaying", &Animation::IsPlaying)
        .method("Sample", &Animation::Sample);
});

} // namespace hearth::engine
