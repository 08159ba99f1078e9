/*
 * Plays one music track and any number of overlapping effects, with the sources and clips held in
 * one shared state. Init has to run first, because the playing and volume calls reach the music
 * source through a helper that raises without it. An effect request loads its clip through the
 * cache, takes an idle source or makes one, starts it and launches a routine that gives the source
 * back later. Stopping the music also triggers a memory release.
 */
#include "res/sound/SoundManager.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <unordered_map>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "res/bundles/ResourceManager.h"
#include "res/util/Util.h"

namespace hearth::res {

namespace {

struct State {
    // Weak, so a destroyed source reads as null here.
    core::Weak<engine::AudioSource> audio;
    std::unordered_map<std::string, std::shared_ptr<engine::AudioClip>> map;
    // Idle sources only: one that is playing is in no list here, and its waiting routine holds the
    // reference that brings it back.
    std::deque<core::Weak<engine::AudioSource>> pool;

    static State& instance() {
        // Never destroyed: clips and sources may be reached after static destructors ran.
        static auto* s = new State();
        return *s;
    }
};

engine::AudioSource& musicFor(const char* operation) {
    engine::AudioSource* audio = State::instance().audio.get();
    if (!audio)
        throw core::Error(std::string("SoundManager.") + operation +
                          ": there is no music source; SoundManager.Init must run first (it needs the scene object \"" +
                          SoundManager::kCameraObject + "\")");
    return *audio;
}

// The clip is detached before ClearMemory so that the source no longer holds it during the
// release. A clip loaded through LoadAudioClip stays in memory all the same, since the map still
// owns it.
void stopMusic(engine::AudioSource& audio) {
    audio.Stop();
    audio.setClip(nullptr);
    Util::ClearMemory();
}

// An idle source from the pool, oldest first, or a new one under the music source's object.
engine::AudioSource* takeEffectSource(engine::AudioSource& music) {
    auto& pool = State::instance().pool;
    while (!pool.empty()) {
        engine::AudioSource* source = pool.front().get();
        // Popped before the test, so an entry whose source was destroyed is dropped for good and
        // the loop moves on.
        pool.pop_front();
        if (source) return source;
    }
    engine::SceneObject* object = engine::SceneObject::New(SoundManager::kEffectObject);
    object->transform()->SetParent(music.transform(), false);
    return object->AddComponent<engine::AudioSource>();
}

} // namespace

void SoundManager::Init() {
    State& s = State::instance();
    if (s.audio) return;
    engine::SceneObject* camera = engine::SceneObject::Find(kCameraObject);
    if (!camera) throw core::Error(std::string("SoundManager.Init: there is no scene object named \"") + kCameraObject + "\"");
    s.audio = core::Weak<engine::AudioSource>(camera->AddComponent<engine::AudioSource>());
}

std::shared_ptr<engine::AudioClip> SoundManager::LoadAudioClip(const std::string& name) {
    auto& map = State::instance().map;
    // Tests for the key, not the clip: a name stored with a null clip returns null without asking
    // the bundle again.
    if (auto it = map.find(name); it != map.end()) return it->second;
    auto clip = ResourceManager::LoadAsset<engine::AudioClip>(kBundle, name);
    map.emplace(name, clip);
    return clip;
}

void SoundManager::PlayBacksound(const std::string& name, bool canPlay) {
    engine::AudioSource& audio = musicFor("PlayBacksound");
    const std::shared_ptr<engine::AudioClip>& current = audio.clip();
    // The clip's name may be just a part of the requested one: with "battle" playing, a request
    // for "music/battle" matches, and the track runs on without restarting.
    if (current && name.find(current->name()) != std::string::npos) {
        if (!canPlay) stopMusic(audio);
        return;
    }
    if (!canPlay) {
        if (current) stopMusic(audio);
        return;
    }
    audio.loop = true;
    audio.setClip(LoadAudioClip(name));
    audio.Play();
}

void SoundManager::StopBacksound() {
    engine::AudioSource& audio = musicFor("StopBacksound");
    if (audio.clip()) stopMusic(audio);
}

float SoundManager::PlaySound(const std::string& name, float volume, core::Vector3 position) {
    // Called for its check alone: a missing music source raises even when the name has no clip.
    musicFor("PlaySound");
    std::shared_ptr<engine::AudioClip> clip = LoadAudioClip(name);
    if (!clip) return 0;
    // Passes a copy of the pointer, so the clip is still held here when its length is read.
    PlayClipAtPoint(clip, position, volume);
    return clip->length();
}

engine::AudioSource* SoundManager::PlayClipAtPoint(std::shared_ptr<engine::AudioClip> clip, core::Vector3 position,
                                                   float volume) {
    engine::AudioSource* source = takeEffectSource(musicFor("PlayClipAtPoint"));
    source->transform()->setPosition(position);
    source->setClip(std::move(clip));
    source->setSpatialBlend(1);
    source->setVolume(volume);
    source->Play();
    if (engine::Behaviour* host = ResourceManager::RoutineHost())
        host->StartRoutine(DownloadFile(core::Weak<engine::AudioSource>(source)));
    return source;
}

void SoundManager::SetBackMusicVolume(float value) { musicFor("SetBackMusicVolume").setVolume(value); }

void SoundManager::SetSoundVolume(float value) { volume = value; }

// Taken by value, so the coroutine keeps its own weak reference across the wait.
engine::Routine SoundManager::DownloadFile(core::Weak<engine::AudioSource> audioSource) {
    const engine::AudioSource* source = audioSource.get();
    // Read before the wait. A 3 second clip at time scale 0.5 waits 1.5 scaled seconds, at scale 2
    // it waits 6; without a clip the length is 0.
    const double length = source && source->clip() ? source->clip()->length() : 0;
    // Scaled game time times the scale: the clip's real duration at any scale of 0.01 or more.
    co_await engine::seconds(length * std::max(engine::Time::timeScale, 0.01));
    // Tested again because the source may have been destroyed during the wait; the raw pointer
    // from above must not be used here.
    if (audioSource) State::instance().pool.push_back(audioSource);
}

engine::AudioSource* SoundManager::music() { return State::instance().audio.get(); }

std::vector<engine::AudioSource*> SoundManager::pool() {
    std::vector<engine::AudioSource*> out;
    for (const auto& weak : State::instance().pool)
        if (engine::AudioSource* s = weak.get()) out.push_back(s);
    return out;
}

bool SoundManager::hasCachedClip(const std::string& name) { return State::instance().map.count(name) != 0; }

void SoundManager::resetForTests() {
    State& s = State::instance();
    s.audio = {};
    s.map.clear();
    s.pool.clear();
    volume = 1;
}

namespace {
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<SoundManager>(r, "SoundManager")
        .staticField("volume", &SoundManager::volume)
        .staticMethod("Init", &SoundManager::Init)
        .staticMethod("LoadAudioClip", &SoundManager::LoadAudioClip)
        .staticMethod("PlayBacksound", &SoundManager::PlayBacksound)
        .staticMethod("StopBacksound", &SoundManager::StopBacksound)
        .staticMethod("PlaySound", &SoundManager::PlaySound)
        .staticMethod("PlayClipAtPoint", +[](std::shared_ptr<engine::AudioClip> clip, core::Vector3 position,
                                             std::optional<float> volume) {
            // A function pointer carries no default arguments, so the optional restores the volume
            // of 1 when a script leaves it out.
            return SoundManager::PlayClipAtPoint(std::move(clip), position, volume.value_or(1));
        })
        .staticMethod("SetBackMusicVolume", &SoundManager::SetBackMusicVolume)
        .staticMethod("SetSoundVolume", &SoundManager::SetSoundVolume);
});
} // namespace

} // namespace hearth::res
