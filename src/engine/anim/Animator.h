#pragma once
// The state player: named states over clips (AddClip), one playing at a time, advanced in scaled time times
// `speed` every Update and applied to the object and its descendants. A state's clip wraps as the clip says;
// a clip that plays Once holds its last pose, as a state does at its end. The parameters scripts set (floats,
// integers, bools, triggers) are kept and read back; there is no transition graph, so states change only
// through Play.
#include <map>
#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"
#include "engine/object/Behaviour.h"

namespace hearth::engine {

class Animator : public Behaviour {
public:
    float speed = 1;

    void AddClip(std::shared_ptr<AnimationClip> clip, const std::string& stateName);
    bool HasState(const std::string& name) const { return clips_.count(name) != 0; }
    // Starts `name` at `normalizedTime` (0..1 of its clip); the pose is applied at once. False when there is
    // no such state.
    bool Play(const std::string& name, float normalizedTime = 0);
    const std::string& currentState() const { return current_; }
    float normalizedTime() const;

    void SetFloat(const std::string& name, float v) { floats_[name] = v; }
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int v) { ints_[name] = v; }
    int GetInteger(const std::string& name) const;
    void SetBool(const std::string& name, bool v) { bools_[name] = v; }
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name) { triggers_[name] = true; }
    void ResetTrigger(const std::string& name) { triggers_.erase(name); }
    bool GetTrigger(const std::string& name) const { return triggers_.count(name) != 0; }

protected:
    void Update() override;

private:
    void apply();

    std::map<std::string, std::shared_ptr<AnimationClip>> clips_;
    std::string current_;
    float time_ = 0;
    std::map<std::string, float> floats_;
    std::map<std::string, int> ints_;
    std::map<std::string, bool> bools_, triggers_;
};

} // namespace hearth::engine
