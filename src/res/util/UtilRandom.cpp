// The utility service's random numbers: the shared general-purpose generator behind Random and RandomF, and the
// seeded generator behind Curl_rand, Rand and RandF, whose arithmetic is fixed to the bit so that one seed
// replays the same sequence on every machine (games use it for fights that client and server both compute).
#include <cmath>
#include <mutex>
#include <random>

#include "core/Entropy.h"
#include "core/Error.h"
#include "res/util/Util.h"

namespace hearth::res {

namespace {

// A seed of four words from the process's entropy source (the operating system, or a recorded session's
// generator).
std::mt19937 seededGenerator() {
    std::seed_seq seed{core::Entropy::next32(), core::Entropy::next32(), core::Entropy::next32(), core::Entropy::next32()};
    return std::mt19937(seed);
}

// The process's shared generator, seeded from the entropy source on first use and again whenever a session
// switches the source. Random and RandomF are meant for the main thread, but the lock makes a stray call from
// a worker harmless.
struct SharedGenerator {
    std::mutex mutex;
    std::uint64_t epoch = ~0ull;
    std::mt19937 engine;

    std::mt19937& current() {
        if (epoch != core::Entropy::epoch()) {
            epoch = core::Entropy::epoch();
            engine = seededGenerator();
        }
        return engine;
    }
};

SharedGenerator& shared() {
    static SharedGenerator* g = new SharedGenerator; // never destroyed: no exit-order trap
    return *g;
}

std::mt19937 freshGenerator() { return seededGenerator(); }

} // namespace

int Util::Random(int min, int max) {
    // At least min and below max; an empty range gives min.
    if (max <= min) return min;
    SharedGenerator& g = shared();
    std::lock_guard lock(g.mutex);
    std::uniform_int_distribution<std::int64_t> d(min, static_cast<std::int64_t>(max) - 1);
    return static_cast<int>(d(g.current()));
}

float Util::RandomF(float min, float max) {
    // Both ends included: a uniform step of 2^-24 over [0, 1], so that 1 itself can come out.
    SharedGenerator& g = shared();
    std::uint32_t k;
    {
        std::lock_guard lock(g.mutex);
        std::uniform_int_distribution<std::uint32_t> d(0, 1u << 24);
        k = d(g.current());
    }
    const double t = static_cast<double>(k) / static_cast<double>(1u << 24);
    return static_cast<float>(min + (static_cast<double>(max) - min) * t);
}

std::uint32_t Util::Curl_rand() {
    // Unsigned arithmetic wraps modulo 2^32, as the sequence requires.
    randseed = randseed * 1103515245u + 12345u;
    return (randseed >> 16) | (randseed << 16);
}

int Util::Rand(int min, int max) {
    // The range is computed in 64 bits so that extreme bounds do not overflow; for every range that fits in
    // 32 bits this is the same arithmetic as in 32.
    const std::int64_t range = static_cast<std::int64_t>(max) - min;
    if (range == 0) throw core::Error("Rand: max must differ from min (both are " + std::to_string(min) + ")");
    const auto r = static_cast<std::int32_t>(Curl_rand());
    const std::int64_t m = static_cast<std::int64_t>(r) % range; // truncating: m has the sign of r
    return static_cast<int>(min + (m < 0 ? -m : m));
}

double Util::RandF(double min, double max) {
    const double range = max - min;
    if (range == 0 || !std::isfinite(range))
        throw core::Error("RandF: max must be a finite distance from min");
    const double x = static_cast<double>(Curl_rand()) / 1000.0;
    return std::fmod(x, range) + min;
}

std::vector<int> Util::GetRandomSequence(int max, int total) {
    if (total < 0 || max < 0 || total > max)
        throw core::Error("GetRandomSequence: needs 0 <= total <= max (total " + std::to_string(total) + ", max " +
                          std::to_string(max) + ")");
    std::vector<int> pool(static_cast<std::size_t>(max));
    for (int i = 0; i < max; ++i) pool[static_cast<std::size_t>(i)] = i;
    std::vector<int> result(static_cast<std::size_t>(total));
    std::mt19937 generator = freshGenerator();
    for (int i = 0; i < total; ++i) {
        std::uniform_int_distribution<int> pick(0, max - i - 1);
        const int j = pick(generator);
        result[static_cast<std::size_t>(i)] = pool[static_cast<std::size_t>(j)];
        pool[static_cast<std::size_t>(j)] = pool[static_cast<std::size_t>(max - i - 1)];
    }
    return result;
}

} // namespace hearth::res
