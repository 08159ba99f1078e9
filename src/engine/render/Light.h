#pragma once
// A light: its type, colour, intensity, range and spot angle, and whether it is on. The 2D renderer draws
// without lighting, so a light only holds its state for the scripts that set and read it.
#include "core/Math.h"
#include "engine/object/Behaviour.h"

namespace hearth::engine {

class Light : public Behaviour {
public:
    enum class Type { Spot = 0, Directional = 1, Point = 2, Area = 3 };

    Type type = Type::Point;
    core::Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;
};

} // namespace hearth::engine
