/*
 * Stands in for an audio device: voices are indexes into a vector of playing flags, and no samples
 * are kept. Decoding walks the chunks of a RIFF file to work out its length and gives anything
 * else that is not empty a length of zero. A closed voice goes on a free list, and the next open
 * takes the most recently closed one before the vector grows.
 */
#include "engine/audio/NullAudio.h"

#include <algorithm>
#include <cstdint>

#include "core/Error.h"

namespace hearth::engine {

namespace {

// Reads four bytes, lowest first, so 44 AC 00 00 gives 0xAC44 = 44100. The cast through unsigned
// char stops bytes above 0x7F from being sign-extended. The caller must ensure that i + 4 is
// within the string.
std::uint32_t le32(const std::string& b, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i + k])); };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

} // namespace

std::optional<double> NullAudio::wavSeconds(const std::string& b) {
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return std::nullopt;
    std::uint32_t byteRate = 0;
    // Chunks after the header: "fmt " gives the bytes a second, "data" the sample bytes.
    for (std::size_t i = 12; i + 8 <= b.size();) {
        const std::uint32_t size = le32(b, i + 4);
        if (b.compare(i, 4, "fmt ") == 0 && size >= 16 && i + 8 + 12 <= b.size()) byteRate = le32(b, i + 8 + 8);
        if (b.compare(i, 4, "data") == 0) {
            // A data chunk that comes before any usable fmt chunk has no rate to divide by, so the
            // header counts as broken.
            if (byteRate == 0) return std::nullopt;
            // A truncated file counts only the bytes it really holds: 88200 present at 176400
            // bytes a second give 0.5 s, whatever larger size is declared.
            const std::uint64_t present = std::min<std::uint64_t>(size, b.size() - (i + 8));
            return static_cast<double>(present) / byteRate;
        }
        // A chunk of size 5 advances by 8 + 5 + 1 = 14.
        i += 8 + static_cast<std::size_t>(size) + (size & 1); // chunks are padded to an even size
    }
    return std::nullopt;
}

std::shared_ptr<AudioData> NullAudio::decode(const std::string& bytes, const std::string& fileName) {
    if (bytes.empty()) throw core::Error("the sound " + fileName + " cannot be decoded: it is empty");
    if (bytes.compare(0, 4, "RIFF") == 0) {
        auto seconds = wavSeconds(bytes);
        if (!seconds) throw core::Error("the sound " + fileName + " cannot be decoded: a broken WAV header");
        return std::make_shared<AudioData>(*seconds);
    }
    return std::make_shared<AudioData>(0.0);
}

int NullAudio::openVoice() {
    if (!freeVoices_.empty()) {
        const int v = freeVoices_.back();
        freeVoices_.pop_back();
        return v;
    }
    playing_.push_back(false);
    return static_cast<int>(playing_.size()) - 1;
}

void NullAudio::closeVoice(int voice) {
    if (voice < 0 || voice >= static_cast<int>(playing_.size())) return;
    playing_[static_cast<std::size_t>(voice)] = false;
    freeVoices_.push_back(voice);
}

void NullAudio::play(int voice, const std::shared_ptr<AudioData>& data, bool, float) {
    if (voice >= 0 && voice < static_cast<int>(playing_.size())) playing_[static_cast<std::size_t>(voice)] = data != nullptr;
}

void NullAudio::stop(int voice) {
    if (voice >= 0 && voice < static_cast<int>(playing_.size())) playing_[static_cast<std::size_t>(voice)] = false;
}

bool NullAudio::playing(int voice) const {
    return voice >= 0 && voice < static_cast<int>(playing_.size()) && playing_[static_cast<std::size_t>(voice)];
}

} // namespace hearth::engine
