#pragma once
// The sound output of the platform layer: it decodes clips and plays them on voices. An audio source owns one
// voice for its life, so stopping a source can never cut off another source's sound. The real backend
// (MixerAudio) runs SDL_mixer, on a device or on SDL's dummy driver; the null backend (NullAudio) plays
// nothing and knows the lengths of WAV clips only.
//
// Backends are chosen and installed the way the transports' are (core::BackendSlot): from the settings on
// first use, or put in by install() (tests). Main thread only, except the slot itself.
#include <memory>
#include <string>

#include "engine/audio/AudioData.h"
#include "engine/audio/AudioSettings.h"

namespace hearth::engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    virtual const char* name() const = 0;
    // Decodes a whole clip. Raises core::Error naming `fileName` when the bytes are no sound it can read.
    virtual std::shared_ptr<AudioData> decode(const std::string& bytes, const std::string& fileName) = 0;
    // A voice of one's own (a number >= 0) until closeVoice; a closed voice stops first.
    virtual int openVoice() = 0;
    virtual void closeVoice(int voice) = 0;
    // Starts `data` from its beginning on the voice, replacing what the voice played. Data decoded by another
    // backend plays nothing.
    virtual void play(int voice, const std::shared_ptr<AudioData>& data, bool loop, float volume) = 0;
    virtual void stop(int voice) = 0;
    // 0 (silent) to 1 (full), clamped.
    virtual void setVolume(int voice, float volume) = 0;
    // Whether the output still plays something on the voice.
    virtual bool playing(int voice) const = 0;

    // ---- the process's backend ----
    // The backend the settings name; a mixer that cannot start logs why and gives the null backend.
    static std::unique_ptr<AudioBackend> choose(const AudioSettings& settings);
    static AudioBackend& current();
    // The backend if one was made, else null (nothing is made here).
    static AudioBackend* made();
    // Replaces the process's backend (tests); null: the next current() chooses again. Clips decoded by the
    // previous one play nothing on the new one.
    static void install(std::unique_ptr<AudioBackend> backend);
    static void configure(const AudioSettings& settings);
    static AudioSettings settings();
};

} // namespace hearth::engine
