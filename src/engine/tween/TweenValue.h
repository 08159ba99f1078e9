#pragma once
// The arithmetic a value tween needs of its value type: the value `k` of the way from `start` by `change`
// (k beyond 1 for incremental loops), and sums and differences for blendable tweens. Whole numbers round to
// the nearest; rotations given as quaternions take the shortest arc from start to end.
#include <cmath>
#include <cstdint>

#include "core/Math.h"

namespace hearth::engine {

template <class V> struct TweenValue {
    static V add(const V& a, const V& b) { return a + b; }
    static V sub(const V& a, const V& b) { return a - b; }
    static V at(const V& start, const V&, const V& change, double k) { return start + change * static_cast<V>(k); }
};

template <> struct TweenValue<int> {
    static int add(int a, int b) { return a + b; }
    static int sub(int a, int b) { return a - b; }
    static int at(int start, int, int change, double k) {
        return start + static_cast<int>(std::llround(static_cast<double>(change) * k));
    }
};

template <> struct TweenValue<core::Vector2> {
    using V = core::Vector2;
    static V add(const V& a, const V& b) { return a + b; }
    static V sub(const V& a, const V& b) { return a - b; }
    static V at(const V& start, const V&, const V& change, double k) { return start + change * static_cast<float>(k); }
};

template <> struct TweenValue<core::Vector3> {
    using V = core::Vector3;
    static V add(const V& a, const V& b) { return a + b; }
    static V sub(const V& a, const V& b) { return a - b; }
    static V at(const V& start, const V&, const V& change, double k) { return start + change * static_cast<float>(k); }
};

template <> struct TweenValue<core::Color> {
    using V = core::Color;
    static V add(const V& a, const V& b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
    static V sub(const V& a, const V& b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
    static V at(const V& start, const V&, const V& change, double k) {
        const float f = static_cast<float>(k);
        return {start.r + change.r * f, start.g + change.g * f, start.b + change.b * f, start.a + change.a * f};
    }
};

template <> struct TweenValue<core::Quaternion> {
    using V = core::Quaternion;
    // Blending rotations composes them: a "sum" turns by both.
    static V add(const V& a, const V& b) { return a * b; }
    static V sub(const V& a, const V& b) { return a * b.inverse(); }
    static V at(const V& start, const V& end, const V&, double k) {
        const float t = static_cast<float>(k);
        float dot = start.x * end.x + start.y * end.y + start.z * end.z + start.w * end.w;
        V to = end;
        if (dot < 0) {
            dot = -dot;
            to = {-end.x, -end.y, -end.z, -end.w};
        }
        float a, b;
        if (dot > 0.9995f) {
            a = 1 - t;
            b = t;
        } else {
            const float theta = std::acos(dot);
            const float s = std::sin(theta);
            a = std::sin((1 - t) * theta) / s;
            b = std::sin(t * theta) / s;
        }
        V q{a * start.x + b * to.x, a * start.y + b * to.y, a * start.z + b * to.z, a * start.w + b * to.w};
        const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        if (n > 0) q = {q.x / n, q.y / n, q.z / n, q.w / n};
        return q;
    }
};

} // namespace hearth::engine
