/*
 * Pins down how script values become numbers: Int and Long share one rounding rule and one text
 * rule, while Float narrows to single precision and then rounds to two decimals. Nil reads as zero
 * in all three, and values of an unsuitable kind raise an error instead of being coerced.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/Error.h"
#include "res/util/Util.h"

using hearth::core::Value;
using hearth::res::Util;

TEST(UtilNumbers, IntAndLongRoundTiesToEven) {
    const struct {
        double in;
        long long out;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.5001, 3}, {0.5, 0}, {1.5, 2}, {-0.5, 0}, {7, 7}};
    // Both functions run over the same table, so their rounding cannot drift apart: 2.5 and 1.5
    // both give 2.
    for (const auto& c : cases) {
        EXPECT_EQ(Util::Int(Value(c.in)), c.out) << c.in;
        EXPECT_EQ(Util::Long(Value(c.in)), c.out) << c.in;
    }
    // This is 2 to the power 53, up to which a double holds each whole number exactly.
    EXPECT_EQ(Util::Long(Value(9007199254740992.0)), 9007199254740992LL);
    EXPECT_EQ(Util::Long(Value(static_cast<std::int64_t>(-9000000000000000000LL))), -9000000000000000000LL);
}

TEST(UtilNumbers, TextsNilAndOtherKinds) {
    EXPECT_EQ(Util::Int(Value("42")), 42);
    EXPECT_EQ(Util::Int(Value(" -17 ")), -17);
    EXPECT_EQ(Util::Int(Value("+007")), 7);
    EXPECT_EQ(Util::Int(Value("-2147483648")), INT32_MIN);
    EXPECT_EQ(Util::Long(Value("9223372036854775807")), INT64_MAX);
    EXPECT_EQ(Util::Int(Value()), 0);
    EXPECT_EQ(Util::Long(Value()), 0);
    // 2147483648 is one more than a 32-bit int holds; the others fail on their form, as the whole
    // text must be a decimal integer.
    for (const char* bad : {"", "2.5", "12abc", "--1", "+-1", "2147483648", "0x10"})
        EXPECT_THROW(Util::Int(Value(bad)), hearth::core::Error) << bad;
    EXPECT_THROW(Util::Int(Value(true)), hearth::core::Error);
    EXPECT_THROW(Util::Int(Value(3e10)), hearth::core::Error);
    EXPECT_THROW(Util::Int(Value(std::nan(""))), hearth::core::Error);
    EXPECT_THROW(Util::Long(Value(1e19)), hearth::core::Error);
}

TEST(UtilNumbers, FloatRoundsToTwoPlacesAfterTheSingleConversion) {
    EXPECT_EQ(Util::Float(Value(1.005)), 1.0f); // the single nearest 1.005 lies below it
    EXPECT_EQ(Util::Float(Value(0.125)), 0.12f); // an exact tie goes to even
    EXPECT_EQ(Util::Float(Value(0.375)), 0.38f);
    // The single nearest 2.675 is about 2.67499995, so it rounds down.
    EXPECT_EQ(Util::Float(Value(2.675)), 2.67f);
    EXPECT_EQ(Util::Float(Value(-1.237)), -1.24f);
    EXPECT_EQ(Util::Float(Value(3)), 3.0f);
    EXPECT_EQ(Util::Float(Value("12.345")), 12.35f); // 12.345f is 12.3450002...
    EXPECT_EQ(Util::Float(Value()), 0.0f);
    EXPECT_THROW(Util::Float(Value("1,5")), hearth::core::Error);
    EXPECT_THROW(Util::Float(Value(false)), hearth::core::Error);
    // Too large for a single, the value becomes infinity; Int and Long raise an error when out of
    // range.
    EXPECT_TRUE(std::isinf(Util::Float(Value(1e300))));
}
