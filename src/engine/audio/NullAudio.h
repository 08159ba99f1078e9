#pragma once
// The backend for runs without sound: nothing is heard. A voice plays from play() until stop(); clips keep
// their length when they are WAV files (read from the header), other formats decode to a length of 0.
#include <optional>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace hearth::engine {

class NullAudio : public AudioBackend {
public:
    const char* name() const override { return "null"; }
    std::shared_ptr<AudioData> decode(const std::string& bytes, const std::string& fileName) override;
    int openVoice() override;
    void closeVoice(int voice) override;
    void play(int voice, const std::shared_ptr<AudioData>& data, bool loop, float volume) override;
    void stop(int voice) override;
    void setVolume(int voice, float volume) override {}
    bool playing(int voice) const override;

    // The length a RIFF WAVE header declares (data bytes over bytes a second); none when `bytes` is no WAV.
    static std::optional<double> wavSeconds(const std::string& bytes);

private:
    std::vector<bool> playing_;
    std::vector<int> freeVoices_;
};

} // namespace hearth::engine
