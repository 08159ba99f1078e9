/*
 * Checks that one seed reproduces the RSA keys, encryption padding, strings and numbers drawn on
 * the routed thread, while other threads stay unpredictable. The seed and the routing outlive a
 * call, so each use sets the seed, routes the thread, draws, and then undoes both.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/Entropy.h"
#include "net/crypto/CryptoRandom.h"
#include "net/crypto/RsaKey.h"
#include "res/util/Util.h"

namespace hearth::net {
namespace {

struct Drawn {
    std::string key, cipher, half;
    int number = 0;
};

// Everything a script can see come out of the random sources, from one seed.
Drawn drawFrom(std::uint64_t seed) {
    // Each run starts the sequence afresh; the draws below must keep their order, since each one
    // advances it.
    core::Entropy::useSeed(seed);
    CryptoRandom::routeThisThread();
    Drawn d;
    const RsaKey key = RsaKey::generate(1024);
    d.key = key.privateXml();
    d.cipher = key.encrypt("the phone half");
    d.half = res::Util::RandomString(16);
    d.number = res::Util::Random(0, 1 << 30);
    CryptoRandom::restore();
    core::Entropy::useSystem();
    return d;
}

TEST(CryptoRandom, OneSeedGivesTheSameKeysCiphertextsAndNumbers) {
    // The third seed differs by one, which must already change everything compared.
    const Drawn a = drawFrom(0xC0FFEE), b = drawFrom(0xC0FFEE), c = drawFrom(0xC0FFEF);
    EXPECT_EQ(a.key, b.key);
    EXPECT_EQ(a.cipher, b.cipher) << "PKCS#1 padding draws from the seeded generator";
    EXPECT_EQ(a.half, b.half);
    EXPECT_EQ(a.number, b.number);
    EXPECT_NE(a.key, c.key);
    EXPECT_NE(a.half, c.half);
}

TEST(CryptoRandom, OtherThreadsAndUnseededRunsDrawFromTheSystem) {
    core::Entropy::useSeed(7);
    CryptoRandom::routeThisThread();
    // Another thread's key (a TLS handshake's draws) neither repeats nor shifts the seeded sequence.
    std::string other1, other2;
    std::thread([&] { other1 = RsaKey::generate(1024).privateXml(); }).join();
    // Rewinds the sequence: had the threads drawn from it, both keys would be equal.
    core::Entropy::useSeed(7);
    std::thread([&] { other2 = RsaKey::generate(1024).privateXml(); }).join();
    EXPECT_NE(other1, other2);
    CryptoRandom::restore();
    core::Entropy::useSystem();
    EXPECT_FALSE(core::Entropy::deterministic());
    EXPECT_NE(RsaKey::generate(1024).privateXml(), RsaKey::generate(1024).privateXml());
    EXPECT_NE(res::Util::RandomString(16), res::Util::RandomString(16));
}

} // namespace
} // namespace hearth::net
