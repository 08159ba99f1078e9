// Ease curves: every code against known values of the standard equations at fixed fractions, the ends of
// every curve, and the flash family's blinking.
#include <gtest/gtest.h>

#include "core/Error.h"
#include "engine/tween/Easing.h"

using namespace hearth::engine;

namespace {

struct Known {
    int code;
    float fraction;
    float value;
};

// Values of the textbook equations (the in-out ones at a quarter, where their first half decides).
const Known kKnown[] = {
    {1, 0.25f, 0.25f},
    {2, 0.5f, 0.29289322f},   {3, 0.5f, 0.70710678f},  {4, 0.25f, 0.14644661f},
    {5, 0.5f, 0.25f},         {6, 0.5f, 0.75f},        {7, 0.25f, 0.125f},      {7, 0.75f, 0.875f},
    {8, 0.5f, 0.125f},        {9, 0.5f, 0.875f},       {10, 0.25f, 0.0625f},
    {11, 0.5f, 0.0625f},      {12, 0.5f, 0.9375f},     {13, 0.25f, 0.03125f},
    {14, 0.5f, 0.03125f},     {15, 0.5f, 0.96875f},    {16, 0.25f, 0.015625f},
    {17, 0.5f, 0.03125f},     {18, 0.5f, 0.96875f},    {19, 0.25f, 0.015625f},
    {20, 0.5f, 0.13397460f},  {21, 0.5f, 0.86602540f}, {22, 0.25f, 0.06698730f},
    {23, 0.5f, -0.015625f},   {23, 0.75f, 0.08838835f}, {24, 0.5f, 1.015625f},  {24, 0.25f, 0.91161165f},
    {25, 0.25f, 0.01196944f}, {25, 0.75f, 0.98803056f},
    {26, 0.5f, -0.0876975f},  {27, 0.5f, 1.0876975f},  {28, 0.25f, -0.09968184f}, {28, 0.75f, 1.09968184f},
    {29, 0.5f, 0.234375f},    {29, 0.25f, 0.02734375f}, {30, 0.5f, 0.765625f},  {30, 0.25f, 0.47265625f},
    {30, 0.75f, 0.97265625f}, {31, 0.25f, 0.1171875f}, {31, 0.75f, 0.8828125f},
};

TEST(EasingTest, EveryStandardCurveMatchesItsKnownValues) {
    for (const Known& k : kKnown)
        EXPECT_NEAR(Easing::evaluate(Easing::fromCode(k.code), k.fraction), k.value, 2e-6)
            << "code " << k.code << " at " << k.fraction;
}

TEST(EasingTest, EveryCurveRunsFromZeroToOneAndUnsetIsTheDefault) {
    for (int code = 0; code <= 31; ++code) {
        EXPECT_NEAR(Easing::evaluate(static_cast<Ease>(code), 0), 0, 1e-6) << code;
        EXPECT_NEAR(Easing::evaluate(static_cast<Ease>(code), 1), 1, 1e-6) << code;
    }
    EXPECT_EQ(Easing::evaluate(Ease::Unset, 0.3f), Easing::evaluate(Easing::kDefaultEase, 0.3f));
    // Fractions outside 0..1 are clamped.
    EXPECT_EQ(Easing::evaluate(Ease::InQuad, 1.5f), 1.0f);
    EXPECT_EQ(Easing::evaluate(Ease::InQuad, -0.5f), 0.0f);
}

TEST(EasingTest, TheOvershootBendsTheBackCurves) {
    // With no overshoot the back curves are the cubic ones.
    EXPECT_NEAR(Easing::evaluate(Ease::InBack, 0.5f, 0), 0.125f, 1e-6);
    EXPECT_NEAR(Easing::evaluate(Ease::OutBack, 0.5f, 0), 0.875f, 1e-6);
}

TEST(EasingTest, FlashBlinksBetweenStartAndEndAndEndsByTheParityOfItsCount) {
    struct Case {
        Ease ease;
        float overshoot, period, fraction, value;
    };
    const Case cases[] = {
        {Ease::Flash, 3, 0, 1.0f / 6, 0.5f},   // half-way up the first blink
        {Ease::Flash, 3, 0, 1.0f / 3, 1.0f},   // at the end value
        {Ease::Flash, 3, 0, 0.5f, 0.5f},       // on the way back
        {Ease::Flash, 3, 0, 2.0f / 3, 0.0f},   // back at the start
        {Ease::Flash, 3, 0, 1, 1},             // an odd count ends on the end value
        {Ease::Flash, 2, 0, 1, 0},             // an even one on the start value
        {Ease::Flash, Easing::kDefaultOvershoot, 0, 0.5f, 1}, // the default overshoot rounds to two blinks
        {Ease::InFlash, 1, 0, 0.5f, 0.25f},
        {Ease::OutFlash, 1, 0, 0.5f, 0.75f},
        {Ease::InOutFlash, 1, 0, 0.25f, 0.125f},
        {Ease::InOutFlash, 2, 0, 0.625f, 0.875f}, // second blink, falling: 1 - inOutQuad(0.25)
        {Ease::Flash, 2, 1, 1, 1},             // full positive power ends on the plain progress
        {Ease::Flash, 2, -1, 0.5f, 0.75f},     // negative power damps early blinks: 1 + (0.5 - 1) * 0.5
        {Ease::Flash, 2, -1, 1, 0},            // and leaves the last one whole
        {Ease::Flash, 2, 0.5f, 0.5f, 0.875f},  // half power at half time: 1 + (0.5 - 1) * 0.25
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Easing::evaluate(c.ease, c.fraction, c.overshoot, c.period), c.value, 1e-5)
            << static_cast<int>(c.ease) << " n=" << c.overshoot << " p=" << c.period << " f=" << c.fraction;
}

TEST(EasingTest, CodesOutsideTheTableAreRefusedByNumber) {
    EXPECT_EQ(Easing::fromCode(35), Ease::InOutFlash);
    try {
        Easing::fromCode(36);
        FAIL() << "code 36 accepted";
    } catch (const hearth::core::Error& e) {
        EXPECT_NE(std::string(e.what()).find("36"), std::string::npos);
    }
    EXPECT_THROW(Easing::fromCode(-1), hearth::core::Error);
}

} // namespace
