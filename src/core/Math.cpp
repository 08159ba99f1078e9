/*
 * Converts between Euler angles in degrees and quaternions, and builds, multiplies, applies and
 * inverts affine matrices. euler() and eulerAngles() must agree on one order of turns, and
 * rotate() and trs() on one rotation formula, so a change to one side needs the same change to the
 * other. Nothing here normalises: the rotation formulas hold for unit quaternions.
 */
#include "core/Math.h"

namespace hearth::core {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

// fmod keeps the sign of its input, hence the correction: 450 gives 90 and -90 gives 270.
float wrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) d += 360.0f;
    return d;
}
} // namespace

Quaternion Quaternion::euler(Vector3 e) {
    // A quaternion holds the sine and cosine of half the turn: 90 degrees about y gives y = w =
    // 0.7071.
    const float hx = e.x * kDegToRad * 0.5f, hy = e.y * kDegToRad * 0.5f, hz = e.z * kDegToRad * 0.5f;
    const float cx = std::cos(hx), sx = std::sin(hx);
    const float cy = std::cos(hy), sy = std::sin(hy);
    const float cz = std::cos(hz), sz = std::sin(hz);
    // q = qy * qx * qz
    Quaternion qx{sx, 0, 0, cx}, qy{0, sy, 0, cy}, qz{0, 0, sz, cz};
    return qy * qx * qz;
}

Vector3 Quaternion::eulerAngles() const {
    // Inverse of euler(): rotation matrix of qy*qx*qz, then angles.
    const float sinX = 2.0f * (w * x - y * z);
    float ex, ey, ez;
    // Close to 90 degrees the y and z turns share an axis and cannot be told apart. The limit is
    // reached at about 89.2 degrees, from where x snaps to 90: euler(90, 50, 20) comes back as
    // (90, 30, 0).
    if (std::fabs(sinX) >= 0.9999f) {
        // Gimbal lock: put the whole remaining turn on y.
        ex = std::copysign(90.0f, sinX);
        ey = std::atan2(-2.0f * (x * z - w * y), 1.0f - 2.0f * (y * y + z * z)) * kRadToDeg;
        ez = 0;
    } else {
        // asin only reaches from -90 to 90, so a larger x returns as an equal rotation with other
        // angles: (100, 0, 0) becomes about (80, 180, 180).
        ex = std::asin(sinX) * kRadToDeg;
        ey = std::atan2(2.0f * (x * z + w * y), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
        ez = std::atan2(2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
    }
    return {wrapDegrees(ex), wrapDegrees(ey), wrapDegrees(ez)};
}

// The order matters: the product turns by q first, then by this.
Quaternion Quaternion::operator*(const Quaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y,
            w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w,
            w * q.w - x * q.x - y * q.y - z * q.z};
}

Vector3 Quaternion::rotate(Vector3 v) const {
    // v' = q * v * q^-1, expanded.
    const float tx = 2.0f * (y * v.z - z * v.y);
    // t is twice the cross product of (x, y, z) and v; the result is v + w * t + (x, y, z) cross
    // t. A quarter turn about y takes (0, 0, 1) to (1, 0, 0).
    const float ty = 2.0f * (z * v.x - x * v.z);
    const float tz = 2.0f * (x * v.y - y * v.x);
    return {v.x + w * tx + (y * tz - z * ty), v.y + w * ty + (z * tx - x * tz), v.z + w * tz + (x * ty - y * tx)};
}

Matrix4 Matrix4::trs(Vector3 t, Quaternion r, Vector3 s) {
    Matrix4 o;
    const float xx = r.x * r.x, yy = r.y * r.y, zz = r.z * r.z;
    const float xy = r.x * r.y, xz = r.x * r.z, yz = r.y * r.z;
    const float wx = r.w * r.x, wy = r.w * r.y, wz = r.w * r.z;
    // Each scale factor multiplies a whole column, so a point is scaled first, then rotated, then
    // moved.
    o.m[0] = (1 - 2 * (yy + zz)) * s.x;
    o.m[1] = (2 * (xy + wz)) * s.x;
    o.m[2] = (2 * (xz - wy)) * s.x;
    o.m[3] = 0;
    o.m[4] = (2 * (xy - wz)) * s.y;
    o.m[5] = (1 - 2 * (xx + zz)) * s.y;
    o.m[6] = (2 * (yz + wx)) * s.y;
    o.m[7] = 0;
    o.m[8] = (2 * (xz + wy)) * s.z;
    o.m[9] = (2 * (yz - wx)) * s.z;
    o.m[10] = (1 - 2 * (xx + yy)) * s.z;
    o.m[11] = 0;
    o.m[12] = t.x;
    o.m[13] = t.y;
    o.m[14] = t.z;
    o.m[15] = 1;
    return o;
}

Matrix4 Matrix4::operator*(const Matrix4& b) const {
    Matrix4 o;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0;
            // Row r of this times column c of b, so the product applies b first.
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + r] * b.m[c * 4 + k];
            o.m[c * 4 + r] = sum;
        }
    return o;
}

Vector3 Matrix4::transformPoint(Vector3 p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Matrix4 Matrix4::inverseAffine() const {
    // Inverse of the upper 3x3 (general, handles scale), then the translation.
    const float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    Matrix4 o;
    // A flattened matrix, such as one with a scale of 0, has no inverse and yields the identity.
    // The test is exact, so a tiny determinant is still divided by.
    if (det == 0) return o;
    const float inv = 1.0f / det;
    o.m[0] = A * inv;
    o.m[1] = B * inv;
    o.m[2] = C * inv;
    o.m[4] = -(b * i - c * h) * inv;
    o.m[5] = (a * i - c * g) * inv;
    o.m[6] = -(a * h - b * g) * inv;
    o.m[8] = (b * f - c * e) * inv;
    o.m[9] = -(a * f - c * d) * inv;
    o.m[10] = (a * e - b * d) * inv;
    const Vector3 t{m[12], m[13], m[14]};
    // The inverse translation is the old one sent through the inverted 3x3 and negated, so those
    // nine entries must be filled in first.
    o.m[12] = -(o.m[0] * t.x + o.m[4] * t.y + o.m[8] * t.z);
    o.m[13] = -(o.m[1] * t.x + o.m[5] * t.y + o.m[9] * t.z);
    o.m[14] = -(o.m[2] * t.x + o.m[6] * t.y + o.m[10] * t.z);
    return o;
}

} // namespace hearth::core
