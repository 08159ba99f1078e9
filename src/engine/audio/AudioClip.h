#pragma once
// A sound asset: a bundle's .ogg, .wav or .mp3 entry, decoded once, when it is loaded, by the process's audio
// backend. Its name is the file name without extension ("assets/sound/bgm.ogg" is "bgm"). Shared like the
// other assets; sources that play it keep it alive.
#include <memory>
#include <string>

#include "engine/asset/Asset.h"
#include "engine/audio/AudioData.h"

namespace hearth::engine {

class AudioClip : public Asset {
public:
    AudioClip(std::string name, std::shared_ptr<AudioData> data);

    bool isEngineOwned() const override { return false; }

    // Seconds of sound at normal pitch.
    float length() const { return data_ ? static_cast<float>(data_->seconds()) : 0.0f; }
    const std::shared_ptr<AudioData>& data() const { return data_; }

    // Decodes a bundle entry; raises core::Error naming the file when it is no sound the backend reads.
    static std::shared_ptr<AudioClip> decode(const std::string& fullName, const std::string& bytes);

private:
    std::shared_ptr<AudioData> data_;
};

} // namespace hearth::engine
