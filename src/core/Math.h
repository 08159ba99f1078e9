#pragma once
// Small value types shared by the engine, the type registry and the Lua bridge. Scripts see them as the
// bridge's Vector2/Vector3/Vector4/Quaternion/Color tables.
#include <algorithm>
#include <cmath>

namespace hearth::core {

struct Vector2 {
    float x = 0, y = 0;
    friend bool operator==(const Vector2&, const Vector2&) = default;
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vector3&, const Vector3&) = default;
    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 scaled(Vector3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(const Vector4&, const Vector4&) = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
    bool contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    // The part both rectangles cover; an empty one (zero width or height) where they do not meet.
    Rect intersect(const Rect& o) const {
        const float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        const float x1 = std::min(x + width, o.x + o.width), y1 = std::min(y + height, o.y + o.height);
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    friend bool operator==(const Quaternion&, const Quaternion&) = default;

    static Quaternion identity() { return {}; }
    // Euler angles in degrees, applied z, then x, then y (the usual game-engine convention).
    static Quaternion euler(Vector3 degrees);
    Vector3 eulerAngles() const;
    Quaternion operator*(const Quaternion& q) const;
    Vector3 rotate(Vector3 v) const;
    Quaternion inverse() const { return {-x, -y, -z, w}; }
};

// Column-major 4x4 affine matrix: m[col*4 + row].
struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4 trs(Vector3 t, Quaternion r, Vector3 s);
    Matrix4 operator*(const Matrix4& o) const;
    Vector3 transformPoint(Vector3 p) const;
    Matrix4 inverseAffine() const;
    Vector3 translation() const { return {m[12], m[13], m[14]}; }
};

} // namespace hearth::core
