#pragma once
// The clip player on a scene object: named states (AnimationState) over clips, played in scaled time every
// Update and applied to the object and its descendants. Play(name) stops the other states and starts that one
// from its beginning (its first pose is applied at once); PlayQueued starts a state when the others have
// finished (QueueMode.CompleteOthers) or at once (PlayNow). With playAutomatically, the default clip plays
// when the component starts. States blend by replacement: when two play, the later one's values stand.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationState.h"
#include "engine/object/Behaviour.h"

namespace hearth::engine {

class Animation : public Behaviour {
public:
    std::shared_ptr<AnimationClip> clip; // the default clip
    bool playAutomatically = true;
    WrapMode wrapMode = WrapMode::Default; // given to states added from now on

    // Adds (or replaces) the state `name` over `clip` (name defaults to the clip's name).
    void AddClip(std::shared_ptr<AnimationClip> c, const std::string& name);
    void RemoveClip(const std::string& name);
    std::shared_ptr<AnimationState> GetState(const std::string& name) const;
    int GetClipCount() const { return static_cast<int>(states_.size()); }

    // The default clip when `name` is empty. False when there is no such state.
    bool Play(const std::string& name = "");
    bool PlayQueued(const std::string& name, QueueMode mode);
    void Stop(const std::string& name = "");
    void Rewind(const std::string& name = "");
    bool IsPlaying(const std::string& name) const;
    bool isPlaying() const;
    // Applies every playing state at its current time.
    void Sample();

protected:
    void Start() override;
    void Update() override;

private:
    void apply(const AnimationState& s, float at);

    std::vector<std::shared_ptr<AnimationState>> states_;
    std::vector<std::string> queued_;
};

} // namespace hearth::engine
