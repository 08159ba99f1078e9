/*
 * Draws random words and bytes from either the operating system or one seeded generator, chosen by
 * a flag that sits beside the generator's state behind a single mutex. Switching modes also raises
 * a counter under that mutex, and a draw reads the flag anew, so a switch affects the very next
 * draw.
 */
#include "core/Entropy.h"

#include <atomic>
#include <mutex>
#include <random>

namespace hearth::core {

namespace {

// splitmix64: every 64-bit seed gives a full-period stream of well-mixed words.
struct State {
    std::mutex mutex;
    bool deterministic = false;
    std::uint64_t x = 0;
    // Atomic because epoch() reads it without taking the mutex.
    std::atomic<std::uint64_t> epoch{0};

    std::uint64_t step() {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

State& state() {
    static State* s = new State; // never destroyed: worker threads may draw during exit
    return *s;
}

std::uint32_t systemWord() {
    static thread_local std::random_device device;
    return device();
}

} // namespace

std::uint64_t Entropy::systemSeed() { return (static_cast<std::uint64_t>(systemWord()) << 32) | systemWord(); }

void Entropy::useSeed(std::uint64_t seed) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.deterministic = true;
    s.x = seed;
    ++s.epoch;
}

void Entropy::useSystem() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.deterministic = false;
    ++s.epoch;
}

bool Entropy::deterministic() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.deterministic;
}

std::uint64_t Entropy::epoch() { return state().epoch.load(); }

std::uint32_t Entropy::next32() {
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        // A draw uses up a whole step and keeps only its upper half.
        if (s.deterministic) return static_cast<std::uint32_t>(s.step() >> 32);
    }
    return systemWord();
}

void Entropy::fill(void* out, std::size_t bytes) {
    auto* p = static_cast<unsigned char*>(out);
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Bytes come lowest first, and what is left of the last word is dropped: 10 bytes take two
    // words and waste six bytes. The lock spans the loop, so no other draw takes steps in between.
    for (std::size_t i = 0; i < bytes; i += 8) {
        std::uint64_t w = s.deterministic ? s.step() : Entropy::systemSeed();
        for (std::size_t k = i; k < bytes && k < i + 8; ++k, w >>= 8) p[k] = static_cast<unsigned char>(w);
    }
}

} // namespace hearth::core
