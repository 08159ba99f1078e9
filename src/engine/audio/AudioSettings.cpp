/*
 * Fills the audio settings, keeping the struct's own default as the fallback for the backend name.
 */
#include "engine/audio/AudioSettings.h"

#include "engine/platform/Settings.h"

namespace hearth::engine {

AudioSettings AudioSettings::fromSettings(bool hasWindow) {
    AudioSettings s;
    s.backend = Settings::getString("audio_backend", s.backend);
    s.dummyDriver = !hasWindow;
    return s;
}

} // namespace hearth::engine
