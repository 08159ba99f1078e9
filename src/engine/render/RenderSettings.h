#pragma once
// The scene's render settings (fog and ambient light) as scripts set and read them back. The software renderer
// draws without fog or lighting, so they are held values only; Engine::reset() puts them back.
#include "core/Math.h"

namespace hearth::engine {

class RenderSettings {
public:
    struct State {
        bool fog = false;
        core::Color fogColor{0.5f, 0.5f, 0.5f, 1};
        float fogDensity = 0.01f;
        float fogStartDistance = 0;
        float fogEndDistance = 300;
        core::Color ambientLight{0.2f, 0.2f, 0.2f, 1};
        float ambientIntensity = 1;
    };
    static State& state();
    static void reset() { state() = State{}; }
};

} // namespace hearth::engine
