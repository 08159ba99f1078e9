#include "net/data/FilterWordIndex.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <unordered_map>

namespace hearth::net {

namespace {
// Up to eight bytes from p, little-endian whatever the host, zero past `available`.
inline std::uint64_t load(const unsigned char* p, std::size_t available) {
    std::uint64_t v = 0;
    const std::size_t n = available < 8 ? available : 8;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}
inline std::uint64_t load8(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

// Bit i of `starts` is set when p[i] starts a character: any byte but a UTF-8 continuation byte (10xxxxxx);
// of `ascii` when p[i] is below 0x80, of `lead3` when it leads a three-byte character (1110xxxx), of `lowLead3`
// when that lead is 0xE0 (U+0800-U+0FFF: Thai and the Indic scripts). 64 bytes at a time with SSE2 where the
// processor has it, byte by byte elsewhere.
struct Places {
    std::uint64_t starts = 0, ascii = 0, lead3 = 0, lowLead3 = 0;
};
inline Places places(const unsigned char* p) {
    Places out;
#if defined(__SSE2__)
    const __m128i high2 = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i continuation = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i high4 = _mm_set1_epi8(static_cast<char>(0xF0));
    const __m128i lead3 = _mm_set1_epi8(static_cast<char>(0xE0));
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const auto bits = [](__m128i m) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(m))); };
        out.starts |= (bits(_mm_cmpeq_epi8(_mm_and_si128(v, high2), continuation)) ^ 0xFFFFu) << (16 * k);
        out.ascii |= (bits(v) ^ 0xFFFFu) << (16 * k);
        out.lead3 |= bits(_mm_cmpeq_epi8(_mm_and_si128(v, high4), lead3)) << (16 * k);
        out.lowLead3 |= bits(_mm_cmpeq_epi8(v, lead3)) << (16 * k);
    }
#else
    for (int i = 0; i < 64; ++i) {
        out.starts |= static_cast<std::uint64_t>((p[i] & 0xC0) != 0x80) << i;
        out.ascii |= static_cast<std::uint64_t>(p[i] < 0x80) << i;
        out.lead3 |= static_cast<std::uint64_t>((p[i] & 0xF0) == 0xE0) << i;
        out.lowLead3 |= static_cast<std::uint64_t>(p[i] == 0xE0) << i;
    }
#endif
    return out;
}

// A key's two bits in its block, from bits of its hash that the block's own index does not use.
inline std::uint64_t twoBits(std::uint64_t hash) {
    return (std::uint64_t{1} << ((hash >> 45) & 63)) | (std::uint64_t{1} << ((hash >> 39) & 63));
}
// Whether both of a key's bits are set in a block: two bit tests (no masks built from variable shifts).
inline bool hasKey(std::uint64_t block, std::uint64_t hash) {
    return ((block >> ((hash >> 45) & 63)) & (block >> ((hash >> 39) & 63)) & 1) != 0;
}

// The hash multipliers of the start keys (odd 64-bit constants).
constexpr std::uint64_t kMix4 = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t kMix6 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kMix8 = 0xD6E8FEB86659FD93ull;
constexpr std::uint64_t kMixHi = 0x165667B19E3779F9ull;

} // namespace

// Where a word's key goes: the block of its first four bytes (keys of 4 and 6 bytes) or eight (12), and
// within the block two bits of the whole key. The scan computes the same values inline.
std::uint32_t FilterWordIndex::blockOf(std::uint64_t lo, unsigned table) {
    return static_cast<std::uint32_t>((table == 0 ? (lo & 0xFFFFFFFFu) * kMix4 : lo * kMix8) >> (64 - kBlockBits));
}

std::uint64_t FilterWordIndex::bitOf(std::uint64_t lo, std::uint64_t hi, unsigned length) {
    switch (length) {
    case 4: return twoBits((lo & 0xFFFFFFFFu) * kMix4);
    case 6: return twoBits((lo & 0xFFFFFFFFFFFFull) * kMix6);
    default: return twoBits(lo * kMix8 + (hi & 0xFFFFFFFFu) * kMixHi);
    }
}

std::uint32_t FilterWordIndex::shortKey(std::uint64_t bytes, unsigned length) {
    if (length == 1) return static_cast<std::uint32_t>(bytes & 0xFF);
    if (length == 2) return static_cast<std::uint32_t>(bytes & 0xFFFF);
    return static_cast<std::uint32_t>(((bytes & 0xFFFFFF) * 0x9E3779B97F4A7C15ull) >> (64 - kShortBits));
}

FilterWordIndex::FilterWordIndex(const std::vector<std::string>& words) : nextSame_(words.size(), kNone) {
    blocks_[0].assign(std::size_t{1} << kBlockBits, 0);
    blocks_[1].assign(std::size_t{1} << kBlockBits, 0);
    // 1. The trie, with its edges in a hash map while it grows; the start tables.
    std::unordered_map<std::uint64_t, std::uint32_t> edges;
    std::vector<std::uint32_t> lastWord; // per state: the last word added that ends there
    states_.emplace_back();
    lastWord.push_back(kNone);
    std::size_t totalBytes = 0;
    for (const std::string& w : words) totalBytes += w.size();
    edges.reserve(totalBytes);
    states_.reserve(totalBytes + 1);
    for (std::uint32_t id = 0; id < words.size(); ++id) {
        const std::string& w = words[id];
        if (w.empty()) continue;
        const auto* wb = reinterpret_cast<const unsigned char*>(w.data());
        const std::uint64_t start = load(wb, w.size());
        if (w.size() >= 4) {
            const std::size_t n = w.size();
            const unsigned length = n >= 12 ? 12 : n >= 6 ? 6 : 4;
            const std::uint64_t hi = n > 8 ? load(wb + 8, n - 8) : 0;
            useKey_[firstByteClass(wb[0])][length == 4 ? 0 : length == 6 ? 1 : 2] = true;
            const unsigned table = length == 12 ? 1 : 0;
            blocks_[table][blockOf(start, table)] |= bitOf(start, hi, length);
        } else {
            const auto length = static_cast<unsigned>(w.size());
            auto& table = shortTables_[length - 1];
            if (table.empty()) table.assign((length == 1 ? 256 : length == 2 ? 65536 : std::size_t{1} << kShortBits) / 64, 0);
            const std::uint32_t bit = shortKey(start, length);
            table[bit >> 6] |= std::uint64_t{1} << (bit & 63);
            hasShort_ = true;
        }
        if ((static_cast<unsigned char>(w[0]) & 0xC0) == 0x80) continuationStarts_ = true;
        std::uint32_t s = 0;
        for (unsigned char c : w) {
            const std::uint64_t key = (static_cast<std::uint64_t>(s) << 8) | c;
            auto [it, inserted] = edges.try_emplace(key, static_cast<std::uint32_t>(states_.size()));
            if (inserted) {
                states_.emplace_back();
                lastWord.push_back(kNone);
            }
            s = it->second;
        }
        if (states_[s].firstWord == kNone)
            states_[s].firstWord = id;
        else
            nextSame_[lastWord[s]] = id;
        lastWord[s] = id;
    }

    // 2. Flat, sorted edge arrays per state.
    std::vector<std::vector<std::pair<unsigned char, std::uint32_t>>> out(states_.size());
    for (const auto& [key, target] : edges) out[key >> 8].emplace_back(static_cast<unsigned char>(key & 0xFF), target);
    edgeBytes_.reserve(edges.size());
    edgeTargets_.reserve(edges.size());
    for (std::uint32_t s = 0; s < states_.size(); ++s) {
        auto& list = out[s];
        std::sort(list.begin(), list.end());
        states_[s].edgeBegin = static_cast<std::uint32_t>(edgeBytes_.size());
        states_[s].edgeCount = static_cast<std::uint32_t>(list.size());
        for (const auto& [byte, target] : list) {
            edgeBytes_.push_back(byte);
            edgeTargets_.push_back(target);
        }
    }
    std::fill(std::begin(root_), std::end(root_), kNone);
    for (const auto& [byte, target] : out[0]) root_[byte] = target;
}

std::uint32_t FilterWordIndex::child(std::uint32_t state, unsigned char byte) const {
    const State& st = states_[state];
    const unsigned char* bytes = edgeBytes_.data() + st.edgeBegin;
    const std::uint32_t n = st.edgeCount;
    if (n <= 8) {
        for (std::uint32_t i = 0; i < n; ++i)
            if (bytes[i] == byte) return edgeTargets_[st.edgeBegin + i];
        return kNone;
    }
    const unsigned char* it = std::lower_bound(bytes, bytes + n, byte);
    if (it == bytes + n || *it != byte) return kNone;
    return edgeTargets_[st.edgeBegin + static_cast<std::uint32_t>(it - bytes)];
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// Built twice, picked when the program loads: with the x86-64-v3 instructions (BMI2's one-step shifts and bit
// tests) where the processor has them.
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void FilterWordIndex::Candidates(std::string_view text, std::vector<std::uint32_t>& out) const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // The trie nodes where a word ends, as met; the same node may come up many times.
    std::uint32_t found[64];
    std::size_t foundCount = 0;
    std::vector<std::uint32_t> more;
    auto walk = [&](std::size_t i) {
        std::uint32_t s = root_[bytes[i]];
        for (std::size_t k = i + 1; s != kNone; ++k) {
            if (states_[s].firstWord != kNone) {
                if (foundCount < 64)
                    found[foundCount++] = s;
                else
                    more.push_back(s);
            }
            if (k == n) break;
            s = child(s, bytes[k]);
        }
    };
    const std::uint64_t* shortBlocks = blocks_[0].data();
    const std::uint64_t* longBlocks = blocks_[1].data();
    // The test of one place, p pointing at it with at least 16 readable bytes (past the end of the text they
    // are zeros: at worst a false start, which the walk rejects), with only the keys that words starting with a
    // byte of the place's class have (`use`: 4, 6, 12 bytes). Free of branches but those on `use`, which stay
    // the same through a scan, and those for short words when there are any.
    auto test = [&](const unsigned char* p, std::size_t i, const bool* use) __attribute__((always_inline)) {
        const std::uint64_t lo = load8(p);
        bool start = false;
        if (use[0] | use[1]) {
            const std::uint64_t h4 = (lo & 0xFFFFFFFFu) * kMix4;
            const std::uint64_t shortBlock = shortBlocks[h4 >> (64 - kBlockBits)];
            start = (use[0] & hasKey(shortBlock, h4)) | (use[1] & hasKey(shortBlock, (lo & 0xFFFFFFFFFFFFull) * kMix6));
        }
        if (use[2]) {
            const std::uint64_t h8 = lo * kMix8;
            const std::uint64_t longBlock = longBlocks[h8 >> (64 - kBlockBits)];
            start |= hasKey(longBlock, h8 + (load8(p + 8) & 0xFFFFFFFFu) * kMixHi);
        }
        if (hasShort_ && !start) {
            for (unsigned length = 1; length <= 3 && !start; ++length) {
                const auto& table = shortTables_[length - 1];
                if (table.empty() || length > n - i) continue;
                const std::uint32_t bit = shortKey(lo, length);
                start = (table[bit >> 6] >> (bit & 63)) & 1;
            }
        }
        return start;
    };
    // The places of `starts` of one class (bit k: base[k], at offset at + k of the text): first every test, in
    // a loop that keeps its state in registers, then the walks from the few that passed.
    auto scanClass = [&](const unsigned char* base, std::size_t at, std::uint64_t starts, const bool* use) __attribute__((always_inline)) {
        if (!(use[0] | use[1] | use[2] | hasShort_)) return;
        std::uint64_t hits = 0;
        while (starts) {
            const auto k = static_cast<unsigned>(__builtin_ctzll(starts));
            starts &= starts - 1;
            hits |= static_cast<std::uint64_t>(test(base + k, at + k, use)) << k;
        }
        while (hits) {
            const auto k = static_cast<std::size_t>(__builtin_ctzll(hits));
            hits &= hits - 1;
            walk(at + k);
        }
    };
    auto scan = [&](const unsigned char* base, std::size_t at, std::uint64_t within) __attribute__((always_inline)) {
        Places pl = places(base);
        if (continuationStarts_) pl.starts = ~0ull;
        pl.starts &= within;
        scanClass(base, at, pl.starts & pl.ascii, useKey_[0]);
        scanClass(base, at, pl.starts & pl.lowLead3, useKey_[1]);
        scanClass(base, at, pl.starts & pl.lead3 & ~pl.lowLead3, useKey_[2]);
        scanClass(base, at, pl.starts & ~(pl.ascii | pl.lead3), useKey_[3]);
    };
    // Whole blocks of 64 places whose tests can all read 16 bytes, then the rest (under 79 bytes) the same way
    // from a zero-padded copy, where the masks can read 64 bytes from each of its two blocks.
    std::size_t i = 0;
    for (; i + 64 + 15 <= n; i += 64) scan(bytes + i, i, ~0ull);
    unsigned char tail[64 + 64 + 16] = {};
    const std::size_t rest = n - i;
    std::memcpy(tail, bytes + i, rest);
    for (std::size_t off = 0; off < rest; off += 64) {
        const std::size_t count = rest - off < 64 ? rest - off : 64;
        scan(tail + off, i + off, count < 64 ? (std::uint64_t{1} << count) - 1 : ~0ull);
    }

    // Short texts find few words: sort them in place and only fall back to the heap when there are many.
    std::uint32_t* begin = found;
    std::uint32_t* end = found + foundCount;
    if (!more.empty()) {
        more.insert(more.end(), found, found + foundCount);
        begin = more.data();
        end = more.data() + more.size();
    }
    std::sort(begin, end);
    end = std::unique(begin, end);
    const std::size_t first = out.size();
    for (const std::uint32_t* o = begin; o != end; ++o)
        for (std::uint32_t w = states_[*o].firstWord; w != kNone; w = nextSame_[w]) out.push_back(w);
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

std::size_t FilterWordIndex::MemoryBytes() const {
    std::size_t tables = (blocks_[0].capacity() + blocks_[1].capacity()) * 8;
    for (const auto& t : shortTables_) tables += t.capacity() * 8;
    return states_.capacity() * sizeof(State) + sizeof root_ + edgeBytes_.capacity() + edgeTargets_.capacity() * 4 +
           nextSame_.capacity() * 4 + tables;
}

} // namespace hearth::net
