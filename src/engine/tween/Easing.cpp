/*
 * Maps a fraction of time to eased progress with closed-form curves, keeping no state between
 * calls. evaluate() clamps the fraction and picks the formula, handing bounce, in-out quad and the
 * flash family to the helpers above it. Numbers from scripts go through fromCode() first, which
 * refuses unknown ones, whereas evaluate() falls back to the default curve.
 */
#include "engine/tween/Easing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Error.h"

namespace hearth::engine {

namespace {
constexpr float kPi = 3.14159265358979f;

// Four parabolas of equal steepness, each shifted to its own lowest point. The first reaches 1 at
// f = 1/2.75; the others dip to 0.75, 0.9375 and 0.984375 and climb back to 1, so neighbouring
// pieces meet there.
float outBounce(float f) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (f < 1 / d) return n * f * f;
    if (f < 2 / d) {
        f -= 1.5f / d;
        return n * f * f + 0.75f;
    }
    if (f < 2.5f / d) {
        f -= 2.25f / d;
        return n * f * f + 0.9375f;
    }
    f -= 2.625f / d;
    return n * f * f + 0.984375f;
}

float inOutQuad(float f) { return f < 0.5f ? 2 * f * f : 1 - (2 - 2 * f) * (2 - 2 * f) / 2; }

// With an overshoot of 3, f = 0.4 gives scaled 1.2, so part 1 (running back) at u = 0.2: a linear
// blink of 0.8. A period of 0.5 then damps by 0.2, giving 0.72.
float flash(Ease ease, float f, float overshoot, float period) {
    const int parts = std::max(1, static_cast<int>(std::lround(overshoot)));
    const float scaled = f * static_cast<float>(parts);
    // At f = 1 the product equals the number of parts; the cap keeps it in the last part with u =
    // 1 instead of opening another.
    const int part = std::min(static_cast<int>(scaled), parts - 1);
    const float u = scaled - static_cast<float>(part);
    float run = u;
    if (ease == Ease::InFlash) run = u * u;
    else if (ease == Ease::OutFlash) run = 1 - (1 - u) * (1 - u);
    else if (ease == Ease::InOutFlash) run = inOutQuad(u);
    const float blink = part % 2 == 0 ? run : 1 - run;
    const float power = std::clamp(period, -1.0f, 1.0f);
    if (power == 0) return blink;
    const float damping = power > 0 ? power * f : -power * (1 - f);
    return blink + (f - blink) * damping;
}
} // namespace

Ease Easing::fromCode(int code) {
    // Checked before the cast, so that the result is one of the declared enumerators.
    if (code < 0 || code > kLastCode)
        throw core::Error("Ease: unknown ease code " + std::to_string(code) + " (the codes are 0 to " +
                          std::to_string(kLastCode) + ")");
    return static_cast<Ease>(code);
}

float Easing::evaluate(Ease ease, float f, float overshoot, float period) {
    // The circ curves need this range, since a fraction outside it would put a negative number
    // under the root.
    f = std::clamp(f, 0.0f, 1.0f);
    switch (ease) {
    case Ease::Linear: return f;
    case Ease::InSine: return 1 - std::cos(f * kPi / 2);
    case Ease::OutSine: return std::sin(f * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * f) - 1) / 2;
    case Ease::InQuad: return f * f;
    case Ease::OutQuad: return 1 - (1 - f) * (1 - f);
    case Ease::InOutQuad: return inOutQuad(f);
    case Ease::InCubic: return f * f * f;
    case Ease::OutCubic: { const float g = 1 - f; return 1 - g * g * g; }
    // In the second half g is twice the time left: f = 0.75 gives g = 0.5 and 1 - 0.125 / 2 =
    // 0.9375.
    case Ease::InOutCubic: { const float g = 2 - 2 * f; return f < 0.5f ? 4 * f * f * f : 1 - g * g * g / 2; }
    case Ease::InQuart: return f * f * f * f;
    case Ease::OutQuart: { const float g = 1 - f; return 1 - g * g * g * g; }
    case Ease::InOutQuart: { const float g = 2 - 2 * f; return f < 0.5f ? 8 * f * f * f * f : 1 - g * g * g * g / 2; }
    case Ease::InQuint: return f * f * f * f * f;
    case Ease::OutQuint: { const float g = 1 - f; return 1 - g * g * g * g * g; }
    case Ease::InOutQuint: {
        const float g = 2 - 2 * f;
        return f < 0.5f ? 16 * f * f * f * f * f : 1 - g * g * g * g * g / 2;
    }
    // The power is still about 0.001 at f = 0, so the end point is set by hand.
    case Ease::InExpo: return f == 0 ? 0 : std::exp2(10 * f - 10);
    case Ease::OutExpo: return f == 1 ? 1 : 1 - std::exp2(-10 * f);
    case Ease::InOutExpo:
        if (f == 0 || f == 1) return f;
        return f < 0.5f ? std::exp2(20 * f - 10) / 2 : (2 - std::exp2(-20 * f + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - f * f);
    case Ease::OutCirc: return std::sqrt(1 - (f - 1) * (f - 1));
    case Ease::InOutCirc:
        return f < 0.5f ? (1 - std::sqrt(1 - 4 * f * f)) / 2 : (std::sqrt(1 - (2 - 2 * f) * (2 - 2 * f)) + 1) / 2;
    case Ease::InElastic:
        if (f == 0 || f == 1) return f;
        return -std::exp2(10 * f - 10) * std::sin((10 * f - 10.75f) * (2 * kPi / 3));
    case Ease::OutElastic:
        if (f == 0 || f == 1) return f;
        return std::exp2(-10 * f) * std::sin((10 * f - 0.75f) * (2 * kPi / 3)) + 1;
    case Ease::InOutElastic: {
        if (f == 0 || f == 1) return f;
        const float s = std::sin((20 * f - 11.125f) * (2 * kPi / 4.5f));
        return f < 0.5f ? -(std::exp2(20 * f - 10) * s) / 2 : std::exp2(-20 * f + 10) * s / 2 + 1;
    }
    // Equals f² × ((overshoot + 1) × f - overshoot), which stays below 0 until f = overshoot /
    // (overshoot + 1), about 0.63 by default.
    case Ease::InBack: return (overshoot + 1) * f * f * f - overshoot * f * f;
    case Ease::OutBack: {
        const float g = f - 1;
        return 1 + (overshoot + 1) * g * g * g + overshoot * g * g;
    }
    case Ease::InOutBack: {
        const float s = overshoot * 1.525f;
        // At f = 0.5 both halves give 0.5 whatever s is, so they join without a jump.
        if (f < 0.5f) return (2 * f) * (2 * f) * ((s + 1) * 2 * f - s) / 2;
        const float g = 2 * f - 2;
        return (g * g * ((s + 1) * g + s) + 2) / 2;
    }
    case Ease::InBounce: return 1 - outBounce(1 - f);
    case Ease::OutBounce: return outBounce(f);
    case Ease::InOutBounce: return f < 0.5f ? (1 - outBounce(1 - 2 * f)) / 2 : (1 + outBounce(2 * f - 1)) / 2;
    case Ease::Flash:
    case Ease::InFlash:
    case Ease::OutFlash:
    case Ease::InOutFlash: return flash(ease, f, overshoot, period);
    case Ease::Unset: break;
    }
    // Reached by Unset and by values that match no case; the default curve has a case of its own,
    // so this recurses just once.
    return evaluate(kDefaultEase, f);
}

} // namespace hearth::engine
