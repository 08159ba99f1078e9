#pragma once
// How a timeline moves from one key to the next: straight (linear), holding the key until the next one
// (stepped), or along a cubic Bézier from (0, 0) to (1, 1) with two control points, whose y at the x of the
// time between the keys is the share of the way covered.
namespace hearth::engine {

struct TimelineCurve {
    enum class Kind { Linear, Stepped, Bezier };
    Kind kind = Kind::Linear;
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;

    // `t` in [0, 1]: the time between the two keys; the share of the value's change applied.
    float apply(float t) const;
};

} // namespace hearth::engine
