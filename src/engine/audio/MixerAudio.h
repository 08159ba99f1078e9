#pragma once
// The SDL_mixer backend: clips are decoded whole into the device's format (WAV, and OGG and MP3 when
// SDL_mixer's decoders for them are present), and every voice is one mixer channel kept for its owner alone.
// With the dummy driver SDL runs the mixer without a device: channels play and finish in real time, unheard.
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace hearth::engine {

class MixerAudio : public AudioBackend {
public:
    // Starts SDL's audio and opens the mixer; raises core::Error saying why when it cannot.
    explicit MixerAudio(bool dummyDriver);
    ~MixerAudio() override;

    const char* name() const override { return "sdl"; }
    std::shared_ptr<AudioData> decode(const std::string& bytes, const std::string& fileName) override;
    int openVoice() override;
    void closeVoice(int voice) override;
    void play(int voice, const std::shared_ptr<AudioData>& data, bool loop, float volume) override;
    void stop(int voice) override;
    void setVolume(int voice, float volume) override;
    bool playing(int voice) const override;

private:
    bool valid(int voice) const { return voice >= 0 && voice < channels_; }

    int channels_ = 0;
    int bytesPerSecond_ = 0;
    std::vector<int> freeVoices_;
    // What each channel plays, kept alive while it may be mixed.
    std::vector<std::shared_ptr<AudioData>> current_;
};

} // namespace hearth::engine
