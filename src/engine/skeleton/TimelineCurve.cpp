#include "engine/skeleton/TimelineCurve.h"

#include <cmath>

namespace hearth::engine {

namespace {
float cubic(float p1, float p2, float s) {
    const float u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}
} // namespace

float TimelineCurve::apply(float t) const {
    if (kind == Kind::Stepped) return 0;
    if (kind == Kind::Linear || t <= 0 || t >= 1) return t <= 0 ? 0 : t >= 1 ? 1 : t;
    // x(s) rises monotonically for control x in [0, 1]: find s with x(s) = t by bisection, then y(s).
    float lo = 0, hi = 1, s = t;
    for (int i = 0; i < 24; ++i) {
        s = (lo + hi) / 2;
        if (cubic(cx1, cx2, s) < t) lo = s;
        else hi = s;
    }
    return cubic(cy1, cy2, (lo + hi) / 2);
}

} // namespace hearth::engine
