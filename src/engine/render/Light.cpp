/*
 * Describes Light to the type registry, so that scripts can read and set its fields, and publishes
 * its kinds as an enum type beside it.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "core/ClassBuilder.h"

namespace hearth::engine {

namespace {
// Empty: it only gives the enum entry a C++ type of its own to be registered under.
struct LightTypeTag {};
} // namespace

static const core::Registration registration([](core::TypeRegistry& r) {
    // The kind crosses to scripts as an int and is clamped on the way in: 7 is stored as 3 (Area).
    // A new kind needs a wider clamp here and a constant below.
    core::ClassBuilder<Light>(r, "Light", "Engine")
        .base<Behaviour>()
        .constructor<>()
        .property("type", +[](Light& l) { return static_cast<int>(l.type); },
                  +[](Light& l, int t) { l.type = static_cast<Light::Type>(std::clamp(t, 0, 3)); })
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle);
    core::ClassBuilder<LightTypeTag>(r, "LightType", "Engine")
        .asEnum()
        .constant("Spot", static_cast<int>(Light::Type::Spot))
        .constant("Directional", static_cast<int>(Light::Type::Directional))
        .constant("Point", static_cast<int>(Light::Type::Point))
        .constant("Area", static_cast<int>(Light::Type::Area));
});

} // namespace hearth::engine
