#pragma once
// Music and sound effects for the scripts, which reach it as the global `SoundManager`. A static service.
//
// The music plays on one looping source that Init adds to the scene object "UICamera". Effects play on
// sources of their own, each on a scene object "One shot audio" under the music source's object; a source that
// finished its clip waits in the pool (oldest first) for the next effect. Sources are never destroyed by this
// service: the pool grows to the most effects that ever overlapped and stays there.
//
// Every clip comes from the asset bundle "sound" and is cached here by the name asked for, for the life of the
// process; a name without a clip (no such asset, no bundle, bytes that are no sound) is cached as empty.
//
// Choices where the rules leave room:
//   - every music and effect operation needs the music source; before Init (or once the source's object
//     was destroyed) they raise an error saying so, as does Init when there is no "UICamera";
//   - the return-to-pool routine runs on the services' routine host (ResourceManager::RoutineHost(), the
//     script host manager unless told otherwise); without one the source never returns to the pool;
//   - a source is not reused while its routine still waits, even when the time scale changed meanwhile.
// Main thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/Weak.h"
#include "engine/object/Routine.h"

namespace hearth::engine {
class AudioClip;
class AudioSource;
} // namespace hearth::engine

namespace hearth::res {

class SoundManager {
public:
    static constexpr const char* kBundle = "sound";
    static constexpr const char* kCameraObject = "UICamera";
    static constexpr const char* kEffectObject = "One shot audio";

    // The effect volume scripts keep here (SetSoundVolume); nothing in the shell applies it.
    static inline float volume = 1;

    // Adds the music source to "UICamera", once.
    static void Init();
    // The cached clip, or the typed asset of bundle "sound" under `name`, cached also when there is none.
    static std::shared_ptr<engine::AudioClip> LoadAudioClip(const std::string& name);
    // Starts, keeps or stops the music: a current clip whose name occurs in `name` keeps playing while
    // `canPlay` is set; another name with `canPlay` replaces it at once; `canPlay` clear stops any music.
    static void PlayBacksound(const std::string& name, bool canPlay);
    // Stops the music and clears its clip, then releases memory (Util.ClearMemory); nothing without a clip.
    static void StopBacksound();
    // Plays the clip once at `position`; its length in seconds, or 0 (nothing played) without a clip.
    static float PlaySound(const std::string& name, float volume, core::Vector3 position);
    // Plays `clip` on a pooled effect source and returns that source.
    static engine::AudioSource* PlayClipAtPoint(std::shared_ptr<engine::AudioClip> clip, core::Vector3 position,
                                                float volume = 1);
    static void SetBackMusicVolume(float value);
    static void SetSoundVolume(float value);
    // The return-to-pool routine of an effect source: waits out its clip's real duration in scaled game time,
    // then appends the source to the pool.
    static engine::Routine DownloadFile(core::Weak<engine::AudioSource> audioSource);

    // ---- for tests ----
    // The music source, or null.
    static engine::AudioSource* music();
    // The idle effect sources, oldest first (destroyed ones left out).
    static std::vector<engine::AudioSource*> pool();
    static bool hasCachedClip(const std::string& name);
    // Forgets the music source, the cache and the pool and puts the volume back to 1 (objects stay).
    static void resetForTests();
};

} // namespace hearth::res
