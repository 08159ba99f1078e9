#pragma once
// Ease curves: how far a tween has got (0 to 1) at a fraction of its time (0 to 1). The codes are the ones
// scripts pass: 0 unset (the default curve), 1 linear, then three codes (in, out, in-out) for each family in
// the order sine, quad, cubic, quart, quint, expo, circ, elastic, back, bounce (2 to 31), then the flash family
// (32 to 35).
//
// The families are the usual easing equations. Back overshoots by `overshoot` (1.70158 by default, about 10 %;
// the in-out curve by 1.525 times that). Elastic swings with amplitude 1 and a period of 0.3 of the time
// (0.45 for in-out).
//
// Flash blinks between the start and the end: the time is cut into n = round(overshoot) (at least 1) equal
// parts, and the value runs from start to end in the first, back in the second, and so on, so an odd n ends
// on the end value and an even one on the start value. In each part the run is linear (Flash), quad-in
// (InFlash), quad-out (OutFlash) or quad-in-out (InOutFlash). `period` (clamped to -1..1) damps the blinking
// towards the plain linear progress: a positive period more and more as time goes on (by period × fraction),
// a negative one less and less (by |period| × (1 − fraction)); 0 leaves every blink whole.
namespace hearth::engine {

enum class Ease : int {
    Unset = 0,
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
    Flash, InFlash, OutFlash, InOutFlash,
};

class Easing {
public:
    static constexpr int kLastCode = static_cast<int>(Ease::InOutFlash);
    static constexpr float kDefaultOvershoot = 1.70158f;
    // The curve of a tween that was given no ease (and of Unset).
    static constexpr Ease kDefaultEase = Ease::OutQuad;

    // The eased progress at `fraction` (clamped to 0..1). Codes outside 0..35 count as the default curve.
    static float evaluate(Ease ease, float fraction, float overshoot = kDefaultOvershoot, float period = 0);
    // A code scripts pass, checked: codes outside 0..35 throw core::Error naming the code.
    static Ease fromCode(int code);
};

} // namespace hearth::engine
