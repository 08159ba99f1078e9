/*
 * Runs the playback clock of a particle system. Play, Pause and Stop set the flags and time_, and
 * Update advances the clock while isPlaying() holds, wrapping it for a loop and stopping it at the
 * end otherwise. Awake starts playback when playOnAwake is set.
 */
#include "engine/world/ParticleSystem.h"

#include <algorithm>

#include "core/ClassBuilder.h"
#include "engine/object/Time.h"
#include "engine/scene/Transform.h"

namespace hearth::engine {

void ParticleSystem::Play() {
    // A paused system still has playing_ set, so Play resumes it where it stood; only a start from
    // the stopped state resets the clock.
    if (!playing_) time_ = 0;
    playing_ = true;
    paused_ = false;
}

void ParticleSystem::Pause() {
    // Pausing a stopped system has no effect.
    if (playing_) paused_ = true;
}

void ParticleSystem::Stop() {
    playing_ = paused_ = false;
    time_ = 0;
}

float ParticleSystem::effectiveSize() const {
    // Hierarchy mode includes the parents' scale; the other modes use the object's own. The
    // largest axis counts: startSize 2 at scale (1, 3, 2) gives 6.
    const core::Vector3 s = scalingMode == ScalingMode::Hierarchy ? transform()->lossyScale() : transform()->localScale();
    return startSize * std::max({s.x, s.y, s.z});
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    if (!isPlaying()) return;
    time_ += static_cast<float>(Time::deltaTime) * simulationSpeed;
    // A loop subtracts whole durations and keeps the remainder: with duration 5, a time of 12
    // becomes 2. The test for duration > 0 avoids a division by zero.
    if (!loop && time_ >= duration) Stop();
    else if (loop && duration > 0 && time_ >= duration) time_ -= duration * static_cast<float>(static_cast<int>(time_ / duration));
}

// Lifts a pause but leaves playing_ and time_ as they are.
void ParticleSystem::OnDisable() { paused_ = false; }

static const core::Registration registration([](core::TypeRegistry& r) {
    // The optional bool of Play, Pause, Stop and Clear is accepted and ignored. A scalingMode is
    // clamped before the cast, so 7 becomes 2.
    core::ClassBuilder<ParticleSystem>(r, "ParticleSystem", "Engine")
        .base<Behaviour>()
        .constructor<>()
        .field("duration", &ParticleSystem::duration)
        .field("loop", &ParticleSystem::loop)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("startSize", &ParticleSystem::startSize)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("simulationSpeed", &ParticleSystem::simulationSpeed)
        .property("scalingMode", +[](ParticleSystem& p) { return static_cast<int>(p.scalingMode); },
                  +[](ParticleSystem& p, int m) { p.scalingMode = static_cast<ParticleSystem::ScalingMode>(std::clamp(m, 0, 2)); })
        .property("isPlaying", &ParticleSystem::isPlaying)
        .property("isPaused", &ParticleSystem::isPaused)
        .property("isStopped", &ParticleSystem::isStopped)
        .property("time", &ParticleSystem::time)
        .property("effectiveSize", &ParticleSystem::effectiveSize)
        .method("Play", +[](ParticleSystem& p, std::optional<bool>) { p.Play(); })
        .method("Pause", +[](ParticleSystem& p, std::optional<bool>) { p.Pause(); })
        .method("Stop", +[](ParticleSystem& p, std::optional<bool>) { p.Stop(); })
        .method("Clear", +[](ParticleSystem& p, std::optional<bool>) { p.Clear(); });
});

} // namespace hearth::engine
