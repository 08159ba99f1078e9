#pragma once
// The quality settings scripts set and read back. The software renderer draws one way whatever they say (no
// anti-aliasing, shadows or texture limits), so they are held values only; Engine::reset() puts them back.
#include <string>
#include <vector>

namespace hearth::engine {

class QualitySettings {
public:
    // The quality levels by name; the level is an index into them.
    static const std::vector<std::string>& names();
    static int GetQualityLevel() { return state().level; }
    // Clamps to the known levels.
    static void SetQualityLevel(int level);

    struct State {
        int level = 2;
        int vSyncCount = 1;
        int antiAliasing = 0;
        int pixelLightCount = 1;
        int masterTextureLimit = 0;
        float shadowDistance = 40;
        float lodBias = 1;
    };
    static State& state();
    static void reset() { state() = State{}; }
};

} // namespace hearth::engine
