#pragma once
// Plays one clip at a time on a voice of the audio backend that it keeps for its life. Where it plays is its
// object's position; `spatialBlend` says how positional the sound is meant to be (0: flat, 1: fully), which
// the shell keeps for scripts and does not mix by.
//
// Playing is measured on the engine's unscaled clock, as sound runs in real time whatever the time scale:
// a clip that does not loop counts as playing for its length after Play, the same in a window and in a
// simulated headless run. Stopping, disabling or destroying the source stops its voice; giving it another
// clip stops what it played.
#include <memory>

#include "engine/audio/AudioBehaviour.h"
#include "engine/audio/AudioClip.h"

namespace hearth::engine {

class AudioBackend;

class AudioSource : public AudioBehaviour {
public:
    ~AudioSource() override;

    bool loop = false;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    void setClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return volume_; }
    // Clamped to 0..1; applies at once to what plays.
    void setVolume(float volume);
    float spatialBlend() const { return spatialBlend_; }
    void setSpatialBlend(float blend);

    // Starts the clip from its beginning (again, if it played); without a clip nothing plays.
    void Play();
    void Stop();
    bool isPlaying() const;
    // Seconds into the clip: 0 when stopped; a looping clip wraps.
    float time() const;
    // The backend voice, or -1 before the first Play (tests).
    int voice() const { return voice_; }

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    void release();
    double elapsed() const;

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1;
    float spatialBlend_ = 0;
    bool playing_ = false;
    double startedAt_ = 0;
    int voice_ = -1;
    AudioBackend* voiceOwner_ = nullptr; // the backend the voice belongs to (compared only, never followed stale)
};

} // namespace hearth::engine
