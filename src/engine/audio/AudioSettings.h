#pragma once
// How the process's audio backend is made. The app reads the build setting at start (fromSettings) and says
// whether the run has a window; tests make their own.
//
// Setting key (settings.json, `--set KEY=VALUE`, HEARTH_<KEY>):
//   audio_backend   "sdl" (SDL_mixer) or "null" (nothing is heard; lengths from WAV headers only)   sdl
#include <string>

namespace hearth::engine {

struct AudioSettings {
    std::string backend = "sdl";
    // Runs without a window use SDL's dummy audio driver: the mixer runs, nothing reaches a device.
    bool dummyDriver = true;

    static AudioSettings fromSettings(bool hasWindow);
};

} // namespace hearth::engine
