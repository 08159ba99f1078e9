/*
 * Picks the sound backend from the settings and forwards the static accessors to one shared slot,
 * which calls choose when it needs a backend.
 */
#include "engine/audio/AudioBackend.h"

#include "core/BackendSlot.h"
#include "core/Error.h"
#include "core/Log.h"
#include "engine/audio/MixerAudio.h"
#include "engine/audio/NullAudio.h"

namespace hearth::engine {

namespace {

core::BackendSlot<AudioBackend, AudioSettings>& slot() {
    // Made on the first call and never deleted, so no destructor runs for it at exit.
    static auto* s = new core::BackendSlot<AudioBackend, AudioSettings>(&AudioBackend::choose);
    return *s;
}

} // namespace

std::unique_ptr<AudioBackend> AudioBackend::choose(const AudioSettings& settings) {
    if (settings.backend == "null") return std::make_unique<NullAudio>();
    // An unknown name only warns and goes on to the mixer.
    if (settings.backend != "sdl")
        core::Log::warning("audio_backend \"" + settings.backend + "\" is unknown (sdl or null): using sdl");
    try {
        return std::make_unique<MixerAudio>(settings.dummyDriver);
    } catch (const core::Error& e) {
        // Only core::Error turns into silence; other exceptions reach the caller.
        core::Log::warning(std::string("sound is off: ") + e.what());
        return std::make_unique<NullAudio>();
    }
}

AudioBackend& AudioBackend::current() { return slot().current(); }

AudioBackend* AudioBackend::made() { return slot().made(); }

void AudioBackend::install(std::unique_ptr<AudioBackend> backend) { slot().install(std::move(backend)); }

void AudioBackend::configure(const AudioSettings& settings) { slot().configure(settings); }

AudioSettings AudioBackend::settings() { return slot().settings(); }

} // namespace hearth::engine
