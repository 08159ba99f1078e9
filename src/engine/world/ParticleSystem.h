#pragma once
// A particle system that keeps its settings and its play state but simulates and draws no particles: games
// scale and start their effects, and a headless shell has nothing to show. Playing runs for `duration`
// seconds (forever when looping), then the system counts as stopped.
#include "engine/object/Behaviour.h"

namespace hearth::engine {

class ParticleSystem : public Behaviour {
public:
    enum class ScalingMode { Hierarchy = 0, Local = 1, Shape = 2 };

    float duration = 5;
    bool loop = true;
    bool playOnAwake = true;
    float startSize = 1;
    float startSpeed = 5;
    float startLifetime = 5;
    float simulationSpeed = 1;
    ScalingMode scalingMode = ScalingMode::Local;

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_; }
    float time() const { return time_; }
    void Play();
    void Pause();
    void Stop();
    void Clear() {}
    // The scale applied to particle sizes: the object's world scale in Hierarchy mode, its local scale
    // otherwise, times startSize.
    float effectiveSize() const;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    bool playing_ = false, paused_ = false;
    float time_ = 0;
};

} // namespace hearth::engine
