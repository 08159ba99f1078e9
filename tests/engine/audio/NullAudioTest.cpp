/*
 * Tests the null backend, which reads a clip's length from its WAV bytes and keeps track of which
 * voices are playing, and checks that the "null" setting selects it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "WavTestSupport.h"
#include "core/Error.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/NullAudio.h"

namespace {

using namespace hearth;
using engine::NullAudio;

TEST(NullAudio, ReadsTheLengthOfWavHeadersAndRefusesBrokenOnes) {
    audiotest::WavShape withList;
    withList.seconds = 1.5;
    withList.extraChunks = {{"LIST", "odd"}}; // an odd chunk size is padded: the reader must skip the pad
    audiotest::WavShape stereo;
    stereo.rate = 22050;
    stereo.channels = 2;
    stereo.seconds = 0.75;
    // The explicit length keeps the zero bytes; without it the string would end after five
    // characters.
    const std::string headerOnly("RIFF\x04\0\0\0WAVE", 12);
    std::string cut = audiotest::makeWav(1.0);
    // One second is 44 + 16000 bytes. Half of that is 8022, which leaves 7978 bytes of samples, or
    // about 0.499 s.
    cut.resize(cut.size() / 2); // the data chunk cut short: what is there counts
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<double> seconds;
    } cases[] = {
        {"plain", audiotest::makeWav(0.5), 0.5},
        {"a chunk before fmt", audiotest::makeWav(withList), 1.5},
        {"stereo", audiotest::makeWav(stereo), 0.75},
        {"cut short", cut, (cut.size() - 44) / 16000.0}, // 8000 frames a second, 2 bytes each
        {"no WAV", "OggS....", std::nullopt},
        {"header only", headerOnly, std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = NullAudio::wavSeconds(c.bytes);
        // Stops the test if only one side has a value, so both can be dereferenced below.
        ASSERT_EQ(got.has_value(), c.seconds.has_value()) << c.what;
        if (got) {
            EXPECT_NEAR(*got, *c.seconds, 1e-3) << c.what;
        }
    }
    NullAudio null;
    // What wavSeconds reports as an empty optional, decode turns into an exception.
    EXPECT_THROW(null.decode(headerOnly, "assets/sound/broken.wav"), core::Error);
    EXPECT_NEAR(null.decode(audiotest::makeWav(0.5), "assets/sound/ok.wav")->seconds(), 0.5, 1e-3);
}

TEST(NullAudio, VoicesPlayUntilStoppedAndTheSettingChoosesIt) {
    NullAudio null;
    const int a = null.openVoice(), b = null.openVoice();
    EXPECT_NE(a, b);
    auto data = null.decode(audiotest::makeWav(0.1), "t.wav");
    null.play(a, data, false, 1);
    EXPECT_TRUE(null.playing(a));
    // Playing on one voice must not mark the other as playing.
    EXPECT_FALSE(null.playing(b));
    null.stop(a);
    EXPECT_FALSE(null.playing(a));

    engine::AudioSettings settings;
    settings.backend = "null";
    // name() is compared as a C string, by its text and not its address.
    EXPECT_STREQ(engine::AudioBackend::choose(settings)->name(), "null");
}

} // namespace
