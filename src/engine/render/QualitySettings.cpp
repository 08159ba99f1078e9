/*
 * Keeps one process-wide set of quality values and offers it to scripts as static properties and
 * methods. Reads and writes all meet in state(), while the limits sit in the setters around it, so
 * C++ code that writes through state() goes past them.
 */
#include "engine/render/QualitySettings.h"

#include <algorithm>

#include "core/ClassBuilder.h"

namespace hearth::engine {

const std::vector<std::string>& QualitySettings::names() {
    // The position in this list is the level, so inserting a name shifts the later ones; the
    // default level 2 is Medium.
    static const std::vector<std::string> levels{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    return levels;
}

void QualitySettings::SetQualityLevel(int level) {
    // With six names the top level is 5, so 9 becomes 5 and -1 becomes 0. The list must not be
    // empty, or the upper bound would fall below the lower.
    state().level = std::clamp(level, 0, static_cast<int>(names().size()) - 1);
}

QualitySettings::State& QualitySettings::state() {
    static State s;
    return s;
}

static const core::Registration registration([](core::TypeRegistry& r) {
    using Q = QualitySettings;
    // The optional second argument of SetQualityLevel is accepted and ignored. antiAliasing and
    // lodBias are stored as given; the other setters clamp.
    core::ClassBuilder<Q>(r, "QualitySettings", "Engine")
        .staticProperty("names", +[] { return Q::names(); })
        .staticMethod("GetQualityLevel", +[] { return Q::GetQualityLevel(); })
        .staticMethod("SetQualityLevel", +[](int level, std::optional<bool>) { Q::SetQualityLevel(level); })
        .staticProperty("vSyncCount", +[] { return Q::state().vSyncCount; },
                        +[](int v) { Q::state().vSyncCount = std::clamp(v, 0, 4); })
        .staticProperty("antiAliasing", +[] { return Q::state().antiAliasing; },
                        +[](int v) { Q::state().antiAliasing = v; })
        .staticProperty("pixelLightCount", +[] { return Q::state().pixelLightCount; },
                        +[](int v) { Q::state().pixelLightCount = std::max(0, v); })
        .staticProperty("masterTextureLimit", +[] { return Q::state().masterTextureLimit; },
                        +[](int v) { Q::state().masterTextureLimit = std::max(0, v); })
        .staticProperty("shadowDistance", +[] { return Q::state().shadowDistance; },
                        +[](float v) { Q::state().shadowDistance = std::max(0.0f, v); })
        .staticProperty("lodBias", +[] { return Q::state().lodBias; }, +[](float v) { Q::state().lodBias = v; });
});

} // namespace hearth::engine
