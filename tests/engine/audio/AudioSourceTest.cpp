// Sources and clips on SDL_mixer with SDL's dummy driver: the mixer runs as with a device, unheard.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "WavTestSupport.h"
#include "core/Error.h"
#include "core/Log.h"
#include "engine/asset/AssetTypes.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerAudio.h"
#include "engine/object/Engine.h"
#include "engine/object/Time.h"
#include "engine/scene/SceneObject.h"

namespace {

using namespace hearth;
using engine::AudioBackend;
using engine::AudioClip;
using engine::AudioSource;

// Runs sources against one mixer that lives for the whole suite, while the engine is reset around
// each test. Log lines of any level but Info are gathered in `problems`, where a test can check
// what was reported.
class AudioSourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { AudioBackend::install(std::make_unique<engine::MixerAudio>(true)); }
    // Installing null removes the suite's mixer once its last test is done.
    static void TearDownTestSuite() { AudioBackend::install(nullptr); }

    void SetUp() override {
        engine::Engine::instance().reset();
        core::Log::setStderr(false);
        // The sink captures `this`, so TearDown has to remove it before the fixture goes away.
        sink_ = core::Log::addSink([this](core::LogLevel level, std::string_view line) {
            if (level != core::LogLevel::Info) problems.emplace_back(line);
        });
    }
    void TearDown() override {
        // The reset comes first, while the sink is still in place, so anything logged as objects
        // are destroyed is caught and not printed.
        engine::Engine::instance().reset();
        core::Log::removeSink(sink_);
        core::Log::setStderr(true);
    }

    // The pointer is not owned by the test: the source belongs to its scene object and must not be
    // used after the engine is reset.
    static AudioSource* newSource(const std::string& name) {
        return engine::SceneObject::New(name)->AddComponent<AudioSource>();
    }
    static std::shared_ptr<AudioClip> clip(const std::string& fullName, double seconds) {
        return AudioClip::decode(fullName, audiotest::makeWav(seconds));
    }
    // Advances the engine by `dt` seconds per frame, so dt * frames in all.
    static void tick(double dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Engine::instance().tick(dt);
    }

    std::vector<std::string> problems;

private:
    int sink_ = 0;
};

TEST_F(AudioSourceTest, ClipLengthsFollowTheSamplesWhateverTheirFormat) {
    // The rows vary rate, channels and sample size, so a length worked out from the wrong one of
    // them misses by far more than the 0.01 s allowed for conversion.
    struct Case {
        int rate, channels, bits;
        double seconds;
    } cases[] = {{8000, 1, 16, 0.5}, {22050, 2, 16, 1.25}, {11025, 1, 8, 2.0}, {44100, 2, 16, 0.1}};
    for (const Case& c : cases) {
        audiotest::WavShape shape;
        shape.rate = c.rate;
        shape.channels = c.channels;
        shape.bits = c.bits;
        shape.seconds = c.seconds;
        auto decoded = AudioClip::decode("assets/sound/tone.wav", audiotest::makeWav(shape));
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " ch, " + std::to_string(c.bits) + " bit");
        EXPECT_NEAR(decoded->length(), c.seconds, 0.01);
        // The name is the file's stem, without folders or extension.
        EXPECT_EQ(decoded->name(), "tone");
    }
}

TEST_F(AudioSourceTest, AnOggClipDecodesToItsLength) {
    // 0.75 s of a 440 Hz tone, made with oggenc for this test.
    std::ifstream in(std::string(HEARTH_SOURCE_DIR) + "/tests/engine/audio/fixtures/tone.ogg", std::ios::binary);
    // Without the fixture file the test stops here, rather than blaming the decoder for empty
    // input.
    ASSERT_TRUE(in);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    auto decoded = AudioClip::decode("assets/sound/tone.ogg", bytes.str());
    EXPECT_NEAR(decoded->length(), 0.75, 0.01);
}

TEST_F(AudioSourceTest, EachSoundExtensionLoadsAsAClipAndBrokenBytesAreRefusedNamingTheFile) {
    for (const char* name : {"assets/sound/a.wav", "assets/sound/b.ogg", "assets/sound/c.mp3"}) {
        // SDL_mixer tells formats by their bytes, so WAV bytes under each extension show the loader is there.
        auto asset = engine::AssetTypes::load(name, audiotest::makeWav(0.25), nullptr);
        auto* loaded = dynamic_cast<AudioClip*>(asset.get());
        ASSERT_NE(loaded, nullptr) << name;
        EXPECT_NEAR(loaded->length(), 0.25, 0.01) << name;
    }
    // Loading through AssetTypes turns a decoding failure into null and one logged problem,
    // whereas AudioClip::decode throws, as the last check shows.
    EXPECT_EQ(engine::AssetTypes::load("assets/sound/bad.ogg", "this is not a sound", nullptr), nullptr);
    // A count of exactly one also shows that the three good loads above logged no problem.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("assets/sound/bad.ogg"), std::string::npos) << problems[0];
    EXPECT_THROW(AudioClip::decode("assets/sound/empty.wav", ""), core::Error);
}

TEST_F(AudioSourceTest, AClipPlaysForItsLengthInUnscaledTimeOnTheMixer) {
    AudioSource* source = newSource("Speaker");
    source->setClip(clip("assets/sound/beep.wav", 0.5));
    engine::Time::timeScale = 4; // sound runs in real time: the scale changes nothing
    source->Play();
    // A source that plays has a voice of 0 or more; -1 stands for none.
    ASSERT_GE(source->voice(), 0);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(AudioBackend::current().playing(source->voice()));
    tick(0.1, 3);
    EXPECT_TRUE(source->isPlaying());
    // Three frames of 0.1 s give 0.3. Had the time scale of 4 applied, 1.2 s would have passed and
    // the clip would be over.
    EXPECT_NEAR(source->time(), 0.3, 1e-6);
    // This brings the total to 0.55 s, which leaves 0.05 s to spare beyond the clip's end. A
    // finished source goes back to time 0.
    tick(0.25); // past the end (the mixer's resampling may leave the length a hair off 0.5)
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0);
}

TEST_F(AudioSourceTest, ALoopingClipWrapsAndStopsOnlyWhenStopped) {
    AudioSource* source = newSource("Music");
    source->setClip(clip("assets/sound/loop.wav", 0.5));
    source->loop = true;
    source->Play();
    tick(0.25, 5); // 1.25 s
    EXPECT_TRUE(source->isPlaying());
    // 1.25 s is two full rounds of 0.5 s plus 0.25 s. The tolerance is wider than for a single
    // play, since a small error in the clip's length adds up with each round.
    EXPECT_NEAR(source->time(), 0.25, 0.01);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_FALSE(AudioBackend::current().playing(source->voice()));
}

TEST_F(AudioSourceTest, SourcesKeepTheirOwnVoicesVolumesAndStops) {
    AudioSource* a = newSource("A");
    AudioSource* b = newSource("B");
    // Both sources use the same clip object, so whatever differs below has to be kept by the
    // source and its voice.
    auto shared = clip("assets/sound/long.wav", 5);
    a->setClip(shared);
    b->setClip(shared);
    a->setVolume(0.5f);
    b->setVolume(3); // clamped
    a->Play();
    b->Play();
    ASSERT_NE(a->voice(), b->voice());
    // A volume of -1 makes Mix_Volume report the channel's level without changing it. The scale is
    // linear: 0.5 gives half of MIX_MAX_VOLUME, and the 3 asked for on b is held to 1, the full
    // level.
    EXPECT_EQ(Mix_Volume(a->voice(), -1), MIX_MAX_VOLUME / 2);
    EXPECT_EQ(Mix_Volume(b->voice(), -1), MIX_MAX_VOLUME);
    EXPECT_EQ(b->volume(), 1.0f);
    a->setVolume(0.25f); // applies to what plays
    EXPECT_EQ(Mix_Volume(a->voice(), -1), MIX_MAX_VOLUME / 4);

    a->Stop();
    EXPECT_FALSE(AudioBackend::current().playing(a->voice()));
    EXPECT_TRUE(AudioBackend::current().playing(b->voice()));
    // Another clip stops what played; destroying the source silences its voice.
    const int voiceB = b->voice();
    b->setClip(clip("assets/sound/other.wav", 1));
    EXPECT_FALSE(b->isPlaying());
    b->Play();
    // Playing the new clip uses the same voice as before, so changing clips does not take up
    // another one.
    EXPECT_TRUE(AudioBackend::current().playing(voiceB));
    engine::Engine::instance().reset();
    EXPECT_FALSE(AudioBackend::current().playing(voiceB));
}

TEST_F(AudioSourceTest, AMixerStartedWithoutSdlEventsLeavesTheProcessSignalsAlone) {
    // This suite's mixer started SDL's audio in a process that runs no SDL events: a SIGTERM (timeout, a
    // supervisor) must still end it.
    struct sigaction term {}, interrupt {};
    // With a null new action, sigaction only reads the current handler and changes nothing.
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &term), 0);
    ASSERT_EQ(sigaction(SIGINT, nullptr, &interrupt), 0);
    // SDL's event system installs handlers that turn these signals into quit events, which nobody
    // here would read. The default action shows they were not installed.
    EXPECT_EQ(term.sa_handler, SIG_DFL);
    EXPECT_EQ(interrupt.sa_handler, SIG_DFL);
}

TEST_F(AudioSourceTest, WithoutAClipNothingPlays) {
    AudioSource* source = newSource("Silent");
    // Playing without a clip is allowed: it does nothing and takes no voice.
    source->Play();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->voice(), -1);
}

} // namespace
