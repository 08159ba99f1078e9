// Music and pooled effects over SDL_mixer on SDL's dummy driver, with clips from a scratch "sound" bundle.
#include <memory>
#include <string>
#include <vector>

#include "../../engine/audio/WavTestSupport.h"
#include "../bundles/ResourceManagerTestSupport.h"
#include "core/Error.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/MixerAudio.h"
#include "engine/object/LifeCycle.h"
#include "engine/object/Time.h"
#include "engine/scene/Transform.h"
#include "res/sound/SoundManager.h"

namespace {

using namespace hearth;
using engine::AudioSource;
using res::ResourceManager;
using res::SoundManager;
using audiotest::makeWav;

class SoundManagerTest : public restest::ResourceManagerTest {
protected:
    static void SetUpTestSuite() { engine::AudioBackend::install(std::make_unique<engine::MixerAudio>(true)); }
    static void TearDownTestSuite() { engine::AudioBackend::install(nullptr); }

    void SetUp() override {
        ResourceManagerTest::SetUp();
        SoundManager::resetForTests();
        manifest({{"sound", {}}, {"probe", {}}});
        packaged("sound", {{"assets/sound/bgm_main.wav", makeWav(2)},
                           {"assets/sound/bgm_boss.wav", makeWav(2)},
                           {"assets/sound/short.wav", makeWav(0.5)},
                           {"assets/sound/middle.wav", makeWav(1.0)},
                           {"assets/sound/long.wav", makeWav(1.5)},
                           {"assets/sound/hit.wav", makeWav(3)},
                           {"assets/sound/broken.ogg", "OggS but nothing a decoder can read"}});
        packaged("probe", {{"assets/probe/p.txt", "probe"}});
        camera = engine::SceneObject::New(SoundManager::kCameraObject);
    }
    void TearDown() override {
        SoundManager::resetForTests();
        ResourceManagerTest::TearDown();
    }

    // An asset that only its bundle holds: the memory clean-up unloads it, nothing else does.
    std::weak_ptr<engine::Asset> probe() { return ResourceManager::LoadBundle("probe")->loadAsset("p"); }

    std::vector<engine::Transform*> effectObjects() const {
        std::vector<engine::Transform*> out;
        for (int i = 0; i < camera->transform()->childCount(); ++i)
            if (camera->transform()->GetChild(i)->sceneObject().name() == SoundManager::kEffectObject)
                out.push_back(camera->transform()->GetChild(i));
        return out;
    }
    static bool pooled(const AudioSource* s) {
        for (AudioSource* p : SoundManager::pool())
            if (p == s) return true;
        return false;
    }

    engine::SceneObject* camera = nullptr;
};

TEST_F(SoundManagerTest, MusicStartsKeepsAndStopsByTheRules) {
    SoundManager::Init();
    AudioSource* music = SoundManager::music();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(&music->sceneObject(), camera);

    struct Step {
        const char* name;
        bool canPlay;
        const char* clipAfter; // "" for none
        bool restarted;        // the music starts from the beginning
        bool cleanUp;          // the memory clean-up ran
    } steps[] = {
        {"bgm_main", false, "", false, false},               // nothing plays: nothing to stop
        {"bgm_main", true, "bgm_main", true, false},         // starts
        {"ui/bgm_main_loud", true, "bgm_main", false, false}, // the name holds the clip's: keeps playing
        {"bgm_boss", true, "bgm_boss", true, false},         // replaced at once, no clean-up
        {"bgm_main", false, "", false, true},                // canPlay clear stops whatever the name
        {"bgm_boss", true, "bgm_boss", true, false},
        {"bgm_boss", false, "", false, true},                // the same name, clear: stops
        {"no_such_track", true, "", false, false},           // a missing clip: silent
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.name) + (step.canPlay ? " on" : " off"));
        tick();
        auto probed = probe();
        SoundManager::PlayBacksound(step.name, step.canPlay);
        const std::string clipName = music->clip() ? music->clip()->name() : "";
        EXPECT_EQ(clipName, step.clipAfter);
        EXPECT_EQ(music->isPlaying(), clipName != "");
        if (clipName != "") {
            EXPECT_TRUE(music->loop);
            EXPECT_TRUE(engine::AudioBackend::current().playing(music->voice()));
            if (step.restarted)
                EXPECT_EQ(music->time(), 0);
            else
                EXPECT_GT(music->time(), 0);
        }
        EXPECT_EQ(probed.expired(), step.cleanUp);
    }
    SoundManager::PlayBacksound("bgm_main", true);
    auto probed = probe();
    SoundManager::StopBacksound();
    EXPECT_EQ(music->clip(), nullptr);
    EXPECT_FALSE(engine::AudioBackend::current().playing(music->voice()));
    EXPECT_TRUE(probed.expired());
    probed = probe();
    SoundManager::StopBacksound(); // no clip: nothing, no clean-up
    EXPECT_FALSE(probed.expired());
}

TEST_F(SoundManagerTest, EffectSourcesAreMadeOnceAndReusedInTheOrderTheyReturned) {
    SoundManager::Init();
    // Three effects in one frame with an empty pool: three new sources.
    AudioSource* first = SoundManager::PlayClipAtPoint(SoundManager::LoadAudioClip("long"), {1, 2, 3}, 0.5f);
    AudioSource* second = SoundManager::PlayClipAtPoint(SoundManager::LoadAudioClip("short"), {4, 5, 6});
    AudioSource* third = SoundManager::PlayClipAtPoint(SoundManager::LoadAudioClip("middle"), {0, 0, 0}, 0.25f);
    ASSERT_EQ(effectObjects().size(), 3u);
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_EQ(first->transform()->position().x, 1);
    EXPECT_EQ(first->transform()->position().z, 3);
    EXPECT_EQ(first->volume(), 0.5f);
    EXPECT_EQ(second->volume(), 1.0f);
    EXPECT_EQ(first->spatialBlend(), 1.0f);
    EXPECT_TRUE(first->isPlaying() && second->isPlaying() && third->isPlaying());
    EXPECT_TRUE(SoundManager::pool().empty());

    // They come back as their clips end: 0.5 s, 1 s, 1.5 s.
    ticksUntil([] { return SoundManager::pool().size() == 3; }, 100);
    ASSERT_EQ(SoundManager::pool(), (std::vector<AudioSource*>{second, third, first}));

    // The next three take them oldest first, and no object is made.
    auto clip = SoundManager::LoadAudioClip("short");
    EXPECT_EQ(SoundManager::PlayClipAtPoint(clip, {}), second);
    EXPECT_EQ(SoundManager::PlayClipAtPoint(clip, {}), third);
    EXPECT_EQ(SoundManager::PlayClipAtPoint(clip, {}), first);
    EXPECT_EQ(effectObjects().size(), 3u);
    // A fourth overlapping one grows the pool.
    AudioSource* fourth = SoundManager::PlayClipAtPoint(clip, {});
    EXPECT_EQ(effectObjects().size(), 4u);
    EXPECT_EQ(&fourth->transform()->parent()->sceneObject(), camera);
}

TEST_F(SoundManagerTest, AnEffectReturnsAfterItsRealDurationAtAnyTimeScale) {
    SoundManager::Init();
    struct Case {
        double scale;
    } cases[] = {{2}, {0.5}, {0.001}}; // below 0.01 the wait counts the scale as 0.01
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        engine::Time::timeScale = c.scale;
        const double start = engine::Time::unscaledTime;
        const float length = SoundManager::PlaySound("hit", 1, {});
        EXPECT_NEAR(length, 3, 0.01);
        AudioSource* effect = effectObjects().back()->sceneObject().GetComponent<AudioSource>();
        const double scale = std::max(c.scale, 0.01);
        const double realWait = length * scale / c.scale; // scaled wait over the scaled time a real second gives
        // Bounded by game time: a little past the expected moment.
        while (!pooled(effect) && engine::Time::unscaledTime - start < realWait + 1) engine::Engine::instance().tick(0.05);
        EXPECT_TRUE(pooled(effect));
        EXPECT_NEAR(engine::Time::unscaledTime - start, realWait, 0.06);
        // Drained for the next case.
        SoundManager::resetForTests();
        SoundManager::Init();
    }
}

TEST_F(SoundManagerTest, PlaySoundGivesTheLengthOrZeroForNoClipAndCachesEveryName) {
    SoundManager::Init();
    EXPECT_NEAR(SoundManager::PlaySound("short", 0.8f, {}), 0.5, 0.01);
    EXPECT_EQ(effectObjects().size(), 1u);
    EXPECT_EQ(SoundManager::PlaySound("nothing_here", 1, {}), 0);
    EXPECT_EQ(SoundManager::PlaySound("broken", 1, {}), 0);
    EXPECT_EQ(effectObjects().size(), 1u); // nothing played for them
    EXPECT_TRUE(logged(problems, "assets/sound/broken.ogg"));
    EXPECT_TRUE(SoundManager::hasCachedClip("nothing_here"));
    EXPECT_TRUE(SoundManager::hasCachedClip("broken"));
    // Decoded once: the cached clip is the one handed out, also after its bundle entry is gone.
    auto clip = SoundManager::LoadAudioClip("short");
    ResourceManager::resetForTests();
    EXPECT_EQ(SoundManager::LoadAudioClip("short"), clip);
    // A missing clip only sets an empty clip: the music stays silent.
    SoundManager::PlayBacksound("nothing_here", true);
    EXPECT_FALSE(SoundManager::music()->isPlaying());
}

TEST_F(SoundManagerTest, WithoutTheSoundBundleEveryClipIsMissing) {
    std::filesystem::remove(dir / "pkg" / "assets" / "sound.bundle");
    SoundManager::Init();
    EXPECT_EQ(SoundManager::PlaySound("short", 1, {}), 0);
    EXPECT_EQ(SoundManager::LoadAudioClip("short"), nullptr);
    EXPECT_TRUE(effectObjects().empty());
}

TEST_F(SoundManagerTest, OperationsNeedTheMusicSourceThatInitAddsOnce) {
    EXPECT_THROW(SoundManager::PlayBacksound("bgm_main", true), core::Error);
    EXPECT_THROW(SoundManager::PlaySound("short", 1, {}), core::Error);
    EXPECT_THROW(SoundManager::SetBackMusicVolume(0.5f), core::Error);
    engine::LifeCycle::Destroy(camera);
    tick();
    EXPECT_THROW(SoundManager::Init(), core::Error);
    camera = engine::SceneObject::New(SoundManager::kCameraObject);
    SoundManager::Init();
    AudioSource* music = SoundManager::music();
    SoundManager::Init();
    EXPECT_EQ(SoundManager::music(), music);
    EXPECT_EQ(camera->GetComponents<AudioSource>().size(), 1u);
    SoundManager::SetBackMusicVolume(0.5f);
    EXPECT_EQ(music->volume(), 0.5f);
    SoundManager::SetSoundVolume(0.3f);
    EXPECT_EQ(SoundManager::volume, 0.3f);
    EXPECT_EQ(music->volume(), 0.5f); // the effect volume is only kept
}

} // namespace
