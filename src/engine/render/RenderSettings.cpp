/*
 * Holds one process-wide set of fog and ambient values and registers a static property for each,
 * whose getter and setter go straight to state().
 */
#include "engine/render/RenderSettings.h"

#include "core/ClassBuilder.h"

namespace hearth::engine {

RenderSettings::State& RenderSettings::state() {
    // Built on the first call, so it is ready whichever caller comes first. Callers get a
    // reference to the one object, which is also what reset() assigns over.
    static State s;
    return s;
}

static const core::Registration registration([](core::TypeRegistry& r) {
    using R = RenderSettings;
    // No setter checks its value: what a script writes is what it reads back. The colour getters
    // return copies, so a changed colour takes effect only once it is assigned again.
    core::ClassBuilder<R>(r, "RenderSettings", "Engine")
        .staticProperty("fog", +[] { return R::state().fog; }, +[](bool v) { R::state().fog = v; })
        .staticProperty("fogColor", +[] { return R::state().fogColor; }, +[](core::Color v) { R::state().fogColor = v; })
        .staticProperty("fogDensity", +[] { return R::state().fogDensity; },
                        +[](float v) { R::state().fogDensity = v; })
        .staticProperty("fogStartDistance", +[] { return R::state().fogStartDistance; },
                        +[](float v) { R::state().fogStartDistance = v; })
        .staticProperty("fogEndDistance", +[] { return R::state().fogEndDistance; },
                        +[](float v) { R::state().fogEndDistance = v; })
        .staticProperty("ambientLight", +[] { return R::state().ambientLight; },
                        +[](core::Color v) { R::state().ambientLight = v; })
        .staticProperty("ambientIntensity", +[] { return R::state().ambientIntensity; },
                        +[](float v) { R::state().ambientIntensity = v; });
});

} // namespace hearth::engine
