#pragma once
// A 2D affine map (x' = a x + c y + tx, y' = b x + d y + ty): how a graphic's local plane lands on the
// screen or on its canvas. With orthographic cameras every such map is affine, so one per graphic serves
// both drawing (forward) and hit testing (inverse).
#include <cmath>

#include "core/Math.h"

namespace hearth::engine {

struct RendererAffine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    core::Vector2 apply(core::Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    float determinant() const { return a * d - b * c; }
    bool invertible() const { return std::fabs(determinant()) > 1e-12f; }
    RendererAffine inverse() const {
        const float det = determinant();
        if (std::fabs(det) <= 1e-12f) return {0, 0, 0, 0, 0, 0};
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    // this after `first`.
    RendererAffine after(const RendererAffine& f) const {
        return {a * f.a + c * f.b, b * f.a + d * f.b, a * f.c + c * f.d, b * f.c + d * f.d, a * f.tx + c * f.ty + tx,
                b * f.tx + d * f.ty + ty};
    }
    // From where the local origin and the unit axes land.
    static RendererAffine fromPoints(core::Vector2 origin, core::Vector2 xAxisEnd, core::Vector2 yAxisEnd) {
        return {xAxisEnd.x - origin.x, xAxisEnd.y - origin.y, yAxisEnd.x - origin.x, yAxisEnd.y - origin.y, origin.x, origin.y};
    }
    // The axis-aligned bounds of a local rectangle once mapped.
    core::Rect bounds(const core::Rect& r) const {
        const core::Vector2 p[4] = {apply({r.x, r.y}), apply({r.x + r.width, r.y}), apply({r.x, r.y + r.height}),
                                    apply({r.x + r.width, r.y + r.height})};
        float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const auto& q : p) {
            x0 = std::fmin(x0, q.x);
            x1 = std::fmax(x1, q.x);
            y0 = std::fmin(y0, q.y);
            y1 = std::fmax(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

} // namespace hearth::engine
