/*
 * Covers two separate sources of random numbers. The seeded one keeps a single state that
 * SetRandSeed sets and each Curl_rand, Rand or RandF call advances, so its tests compare exact
 * values and must seed first. The shared generator behind Random and RandomF is checked by range
 * alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/Error.h"
#include "res/util/Util.h"

using hearth::res::Util;

TEST(UtilRandom, SeededSequencesReplayExactly) {
    Util::SetRandSeed(0);
    EXPECT_EQ(Util::Curl_rand(), 809041920u);
    EXPECT_EQ(Util::Curl_rand(), 377410524u);
    EXPECT_EQ(Util::Curl_rand(), 668968708u);
    // The state is not the number drawn but the same bits with the 16-bit halves swapped: the
    // third draw is 0x27DFA704, the state 0xA70427DF.
    EXPECT_EQ(Util::GetRandSeed(), 2802067423u);

    Util::SetRandSeed(1);
    EXPECT_EQ(Util::Curl_rand(), 2124825030u);
    EXPECT_EQ(Util::Curl_rand(), 2967967358u);
    EXPECT_EQ(Util::Curl_rand(), 3834914689u);
}

TEST(UtilRandom, RandAndRandFDrawOncePerCall) {
    Util::SetRandSeed(0);
    EXPECT_EQ(Util::Rand(1, 7), 1);
    EXPECT_EQ(Util::Rand(1, 7), 1);
    // The remainder by the width of the range is added to the lower bound: 668968708 modulo 6 is
    // 4, which gives 5. The upper bound cannot come up.
    EXPECT_EQ(Util::Rand(1, 7), 5);
    EXPECT_EQ(Util::GetRandSeed(), 2802067423u);

    Util::SetRandSeed(0);
    // The last three decimal digits of the draw serve as thousandths: 809041920 ends in 920, hence
    // 0.92.
    EXPECT_NEAR(Util::RandF(0, 1), 0.92, 1e-9);
    EXPECT_NEAR(Util::RandF(0, 1), 0.524, 1e-9);
    EXPECT_NEAR(Util::RandF(0, 1), 0.708, 1e-9);

    // The third draw after seed 1 is 3834914689, read as -460052607: remainder -3, result 1 + 3.
    Util::SetRandSeed(1);
    Util::Curl_rand();
    Util::Curl_rand();
    EXPECT_EQ(Util::Rand(1, 7), 4);

    // Same seed, same values, wherever it runs.
    Util::SetRandSeed(12345);
    std::vector<double> first;
    for (int i = 0; i < 5; ++i) first.push_back(Util::RandF(10, 20));
    Util::SetRandSeed(12345);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Util::RandF(10, 20), first[static_cast<std::size_t>(i)]);
    for (double d : first) EXPECT_TRUE(d >= 10 && d < 20) << d;
}

TEST(UtilRandom, EmptyRangesAreRefused) {
    EXPECT_THROW(Util::Rand(3, 3), hearth::core::Error);
    EXPECT_THROW(Util::RandF(1.5, 1.5), hearth::core::Error);
    // Extreme bounds do not overflow.
    Util::SetRandSeed(7);
    // The width of this range, 4294967295, does not fit a signed 32-bit int.
    const int r = Util::Rand(INT32_MIN, INT32_MAX);
    EXPECT_TRUE(r >= INT32_MIN && r < INT32_MAX);
}

TEST(UtilRandom, RandomSequenceIsAPermutationPrefix) {
    std::vector<int> all = Util::GetRandomSequence(5, 5);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(Util::GetRandomSequence(5, 0).empty());
    for (int round = 0; round < 50; ++round) {
        std::vector<int> part = Util::GetRandomSequence(100, 10);
        ASSERT_EQ(part.size(), 10u);
        std::sort(part.begin(), part.end());
        // In sorted order equal numbers are neighbours, so finding no such pair means no repeats.
        EXPECT_EQ(std::adjacent_find(part.begin(), part.end()), part.end());
        EXPECT_TRUE(part.front() >= 0 && part.back() < 100);
    }
    EXPECT_THROW(Util::GetRandomSequence(3, 4), hearth::core::Error);
    EXPECT_THROW(Util::GetRandomSequence(3, -1), hearth::core::Error);
}

TEST(UtilRandom, SharedGeneratorRanges) {
    bool sawMin = false, sawTop = false;
    for (int i = 0; i < 2000; ++i) {
        const int r = Util::Random(-2, 3);
        EXPECT_TRUE(r >= -2 && r < 3) << r;
        sawMin |= r == -2;
        sawTop |= r == 2;
        const float f = Util::RandomF(0.5f, 0.75f);
        EXPECT_TRUE(f >= 0.5f && f <= 0.75f) << f;
    }
    // With 2000 draws over five values, missing either end is practically impossible for an even
    // generator.
    EXPECT_TRUE(sawMin && sawTop);
    // Equal bounds give that bound here, where Rand and RandF raise an error.
    EXPECT_EQ(Util::Random(4, 4), 4);
    EXPECT_EQ(Util::RandomF(2, 2), 2.0f);
}
