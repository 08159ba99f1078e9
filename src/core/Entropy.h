#pragma once
// The process's source of random seeds and bytes for everything scripts can observe (the utility service's
// generators, the phone's half of the session key, RSA keys and padding). Normally it draws from the operating
// system each time. A recorded or replayed session switches it to one deterministic generator with a seed of
// its own, so that a replay draws the very same numbers; switching back returns to the operating system.
//
// Safe from any thread (one lock around the generator).
#include <cstddef>
#include <cstdint>

namespace hearth::core {

class Entropy {
public:
    // 64 bits from the operating system, whatever the mode.
    static std::uint64_t systemSeed();
    // From now on every draw comes from the deterministic generator started at `seed`.
    static void useSeed(std::uint64_t seed);
    // Back to the operating system.
    static void useSystem();
    static bool deterministic();
    // Counts the switches: a generator seeded from here reseeds when it changed.
    static std::uint64_t epoch();

    static std::uint32_t next32();
    static void fill(void* out, std::size_t bytes);
};

} // namespace hearth::core
