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
    // x(s) rises monotonically for control x in [0, 1]: find s with x(s) = t (Newton's steps from s = t,
    // kept inside a shrinking bracket, bisecting where a step would leave it), then y(s).
    float lo = 0, hi = 1, s = t;
    for (int i = 0; i < 32; ++i) {
        const float x = cubic(cx1, cx2, s) - t;
        if (std::fabs(x) < 1e-6f) break;
        if (x < 0) lo = s;
        else hi = s;
        const float u = 1 - s;
        const float slope = 3 * u * u * cx1 + 6 * u * s * (cx2 - cx1) + 3 * s * s * (1 - cx2);
        const float next = slope > 1e-6f ? s - x / slope : -1;
        s = next > lo && next < hi ? next : (lo + hi) / 2;
    }
    return cubic(cy1, cy2, s);
}

} // namespace hearth::engine
