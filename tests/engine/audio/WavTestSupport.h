/*
 * Builds whole WAV files as byte strings in memory, so the tests need no sound files on disk. A
 * WavShape gives the format, and makeWav works from the inside out: samples first, then the chunks
 * from "WAVE" on, and the RIFF header last, because each length field needs the size of bytes that
 * are already finished. put16 and put32 append numbers low byte first, as WAV requires.
 */
#pragma once
// Small WAV files written out in full for the tests: a RIFF header, a "fmt " chunk for PCM, optional extra
// chunks before it, and a "data" chunk of a quiet square wave.
#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

struct WavShape {
    int rate = 8000;
    int channels = 1;
    int bits = 16; // 8 or 16
    double seconds = 0.5;
    // The id goes out as given, so it must be four characters long for a reader to find the size
    // after it.
    std::vector<std::pair<std::string, std::string>> extraChunks; // written before "fmt "
};

inline void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

inline std::string makeWav(const WavShape& s) {
    const int frameBytes = s.channels * s.bits / 8;
    const auto frames = static_cast<std::uint32_t>(s.seconds * s.rate);
    std::string samples;
    for (std::uint32_t f = 0; f < frames; ++f) {
        // The level flips every 20 frames, so a full wave takes 40: 200 Hz at the default rate of
        // 8000.
        const bool high = (f / 20) % 2 == 0;
        for (int c = 0; c < s.channels; ++c) {
            // WAV stores 8-bit samples unsigned around 128, so 140 and 116 lie 12 to either side;
            // 16-bit samples are signed.
            if (s.bits == 8)
                samples.push_back(static_cast<char>(high ? 140 : 116));
            else
                put16(samples, static_cast<std::uint16_t>(high ? 2000 : -2000));
        }
    }
    std::string body = "WAVE";
    for (const auto& [id, bytes] : s.extraChunks) {
        body += id;
        put32(body, static_cast<std::uint32_t>(bytes.size()));
        body += bytes;
        // RIFF chunks start on even offsets; the pad byte is not counted in the size written
        // above.
        if (bytes.size() % 2) body.push_back('\0');
    }
    body += "fmt ";
    put32(body, 16);
    put16(body, 1); // PCM
    put16(body, static_cast<std::uint16_t>(s.channels));
    put32(body, static_cast<std::uint32_t>(s.rate));
    put32(body, static_cast<std::uint32_t>(s.rate * frameBytes));
    put16(body, static_cast<std::uint16_t>(frameBytes));
    put16(body, static_cast<std::uint16_t>(s.bits));
    body += "data";
    put32(body, static_cast<std::uint32_t>(samples.size()));
    body += samples;
    std::string out = "RIFF";
    // The size covers all that follows this field, "WAVE" included, which is why body begins with
    // it.
    put32(out, static_cast<std::uint32_t>(body.size()));
    return out + body;
}

inline std::string makeWav(double seconds) {
    WavShape s;
    s.seconds = seconds;
    return makeWav(s);
}

} // namespace audiotest
