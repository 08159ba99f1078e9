/*
 * Plays a clip on a backend voice and keeps its own account of playback: isPlaying and time are
 * worked out from the start time and the clip's length, without asking the backend. Play opens the
 * voice when needed and later calls reuse it until release closes it. The other calls on the voice
 * go through liveOwner, since the backend may have been replaced meanwhile.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/audio/AudioBackend.h"
#include "engine/object/Time.h"

namespace hearth::engine {

namespace {

// The backend that owns the voice, if it is still the process's one.
AudioBackend* liveOwner(AudioBackend* owner) { return owner && AudioBackend::made() == owner ? owner : nullptr; }

} // namespace

AudioSource::~AudioSource() { release(); }

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    // Setting the same clip again leaves it playing.
    if (clip == clip_) return;
    // Stopped before the swap, so the old start time is not measured against the new clip's
    // length.
    if (playing_) Stop();
    clip_ = std::move(clip);
}

void AudioSource::setVolume(float volume) {
    // NaN is replaced first because std::clamp would hand it back unchanged.
    volume_ = std::clamp(std::isnan(volume) ? 0.0f : volume, 0.0f, 1.0f);
    if (AudioBackend* b = liveOwner(voiceOwner_)) b->setVolume(voice_, volume_);
}

void AudioSource::setSpatialBlend(float blend) { spatialBlend_ = std::clamp(std::isnan(blend) ? 0.0f : blend, 0.0f, 1.0f); }

void AudioSource::Play() {
    if (destroyed()) throw core::Error("AudioSource.Play: the source was destroyed");
    if (!clip_ || clip_->destroyed()) {
        Stop();
        return;
    }
    AudioBackend& backend = AudioBackend::current();
    // True on the first Play and after a change of backend; a voice number means something only to
    // the backend that gave it out.
    if (voiceOwner_ != &backend) {
        release();
        voice_ = backend.openVoice();
        voiceOwner_ = &backend;
    }
    backend.play(voice_, clip_->data(), loop, volume_);
    playing_ = true;
    startedAt_ = Time::unscaledTime;
}

void AudioSource::Stop() {
    playing_ = false;
    if (AudioBackend* b = liveOwner(voiceOwner_)) b->stop(voice_);
}

double AudioSource::elapsed() const { return std::max(0.0, Time::unscaledTime - startedAt_); }

bool AudioSource::isPlaying() const {
    if (!playing_ || !clip_ || clip_->destroyed()) return false;
    // A looping clip of zero length counts as not playing, which also keeps time() from taking
    // fmod by zero.
    return loop ? clip_->length() > 0 : elapsed() < clip_->length();
}

float AudioSource::time() const {
    if (!isPlaying()) return 0;
    const double length = clip_->length();
    // With a 4 second clip, 10 seconds after Play a looping source gives 2; one that does not loop
    // has already returned 0 above.
    return static_cast<float>(loop ? std::fmod(elapsed(), length) : elapsed());
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { release(); }

// Runs from both OnDestroy and the destructor; clearing the owner makes the second call harmless,
// so the voice is closed once.
void AudioSource::release() {
    playing_ = false;
    if (AudioBackend* b = liveOwner(voiceOwner_)) b->closeVoice(voice_);
    voice_ = -1;
    voiceOwner_ = nullptr;
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<AudioSource>(r, "AudioSource", "Engine")
        .base<AudioBehaviour>()
        .constructor<>()
        .property("clip", +[](AudioSource& s) { return s.clip(); },
                  +[](AudioSource& s, std::shared_ptr<AudioClip> c) { s.setClip(std::move(c)); })
        .field("loop", &AudioSource::loop)
        .property("volume", &AudioSource::volume, &AudioSource::setVolume)
        .property("spatialBlend", &AudioSource::spatialBlend, &AudioSource::setSpatialBlend)
        .property("isPlaying", &AudioSource::isPlaying)
        .property("time", &AudioSource::time)
        .method("Play", &AudioSource::Play)
        .method("Stop", &AudioSource::Stop);
});

} // namespace hearth::engine
