// The script face of frame time (scripts' Engine.Time). The frame loop writes Time; scripts may change only
// the time scale and the fixed step.
#include "engine/object/Time.h"

#include <cmath>

#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::engine {

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Time>(r, "Time", "Engine")
        .staticProperty("deltaTime", +[] { return Time::deltaTime; })
        .staticProperty("unscaledDeltaTime", +[] { return Time::unscaledDeltaTime; })
        .staticProperty("timeScale", +[] { return Time::timeScale; },
                        +[](double scale) {
                            // Written as !(scale >= 0) so that NaN, for which the comparison is
                            // false, is refused along with -1; isfinite then catches infinity. 0
                            // is accepted. The throw comes before the assignment, so a refused
                            // value leaves the old scale in place.
                            if (!(scale >= 0) || !std::isfinite(scale))
                                throw core::Error("Time.timeScale must be a finite number >= 0");
                            Time::timeScale = scale;
                        })
        .staticProperty("fixedDeltaTime", +[] { return Time::fixedDeltaTime; },
                        +[](double step) {
                            // Unlike the time scale, 0 is refused too: no number of steps of
                            // length 0 could add up to a frame's time. NaN fails the comparison
                            // and infinity fails isfinite, as above.
                            if (!(step > 0) || !std::isfinite(step))
                                throw core::Error("Time.fixedDeltaTime must be a finite number > 0");
                            Time::fixedDeltaTime = step;
                        })
        .staticProperty("time", +[] { return Time::time; })
        .staticProperty("unscaledTime", +[] { return Time::unscaledTime; })
        .staticProperty("fixedTime", +[] { return Time::fixedTime; })
        .staticProperty("realtimeSinceStartup", +[] { return Time::realtimeSinceStartup; })
        .staticProperty("frameCount", +[] { return Time::frameCount; })
        .staticProperty("inFixedTimeStep", +[] { return Time::inFixedStep; });
});

} // namespace hearth::engine
