#include "net/data/FilterWordIndex.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define HEARTH_FILTER_AVX2 1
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

// Four bytes from p, little-endian whatever the host.
inline std::uint32_t load4(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}

// The start keys, all on 32-bit lanes: d0, d2, d4, d8 are the four bytes from offset 0, 2, 4, 8 of a place.
// The block comes from bytes 0-3 (block0) or 0-7 (block1); within a block, a key's two bits are the top ten
// bits of its hash (of bytes 0-3, 0-5 or 0-11), counted from the top bit down, so that a test shifts each
// of them into the top bit.
constexpr std::uint32_t kMul0 = 0x9E3779B1u;
constexpr std::uint32_t kMul4 = 0x85EBCA77u;
constexpr std::uint32_t kMul6 = 0xC2B2AE3Du;
constexpr std::uint32_t kMul8 = 0x27D4EB2Fu;
constexpr std::uint32_t kMul12 = 0x165667B1u;
constexpr std::uint32_t kMulHi = 0xD3A2646Du;
constexpr unsigned kBlockShift = 32 - 15;

struct Keys {
    std::uint32_t block0, block1, h4, h6, h12;
};
inline Keys keysOf(std::uint32_t d0, std::uint32_t d2, std::uint32_t d4, std::uint32_t d8) {
    Keys k;
    const std::uint32_t x = d0 * kMul0;
    k.block0 = x >> kBlockShift;
    k.h4 = x * kMul4;
    k.h6 = k.h4 + d2 * kMul6;
    const std::uint32_t y = x + d4 * kMul8;
    k.block1 = y >> kBlockShift;
    k.h12 = y * kMul12 + d8 * kMulHi;
    return k;
}
inline std::uint32_t twoBits(std::uint32_t hash) {
    return (0x80000000u >> (hash >> 27)) | (0x80000000u >> ((hash >> 22) & 31));
}
// Whether both of a key's bits are set in a block: two bit tests (no masks built from variable shifts).
inline std::uint64_t hasKey(std::uint32_t block, std::uint32_t hash) {
    return ((block << (hash >> 27)) & (block << ((hash >> 22) & 31))) >> 31;
}

// One place at a time: every place of `within`; those of `eight` read the block of their first eight bytes.
void keyHitsScalar(const unsigned char* p, std::uint64_t within, std::uint64_t eight, const std::uint32_t* table,
                   std::uint64_t out[3]) {
    std::uint64_t m4 = 0, m6 = 0, m12 = 0;
    while (within) {
        const auto k = static_cast<unsigned>(__builtin_ctzll(within));
        within &= within - 1;
        const unsigned char* q = p + k;
        const Keys keys = keysOf(load4(q), load4(q + 2), load4(q + 4), load4(q + 8));
        const std::uint32_t block = table[(eight >> k) & 1 ? keys.block1 : keys.block0];
        m4 |= hasKey(block, keys.h4) << k;
        m6 |= hasKey(block, keys.h6) << k;
        m12 |= hasKey(block, keys.h12) << k;
    }
    out[0] = m4;
    out[1] = m6;
    out[2] = m12;
}

#if defined(HEARTH_FILTER_AVX2)
// Bit j: whether both bits of the key in lane j are set in the block of lane j.
__attribute__((target("avx2"), always_inline)) inline std::uint64_t hasKeys(__m256i block, __m256i hash) {
    const __m256i both =
        _mm256_and_si256(_mm256_sllv_epi32(block, _mm256_srli_epi32(hash, 27)),
                         _mm256_sllv_epi32(block, _mm256_and_si256(_mm256_srli_epi32(hash, 22), _mm256_set1_epi32(31))));
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(both)));
}

// Eight places at a time: the same keys computed in the lanes of a 256-bit register, the blocks gathered.
__attribute__((target("avx2"))) void keyHitsAvx2(const unsigned char* p, std::uint64_t within, std::uint64_t eight,
                                                 const std::uint32_t* table, std::uint64_t out[3]) {
    // Lane j of the low half holds the place p + j, of the high half p + 4 + j (its half is loaded from p + 4).
    const __m256i at0 = _mm256_setr_epi8(0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6, 0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6);
    const __m256i at2 = _mm256_add_epi8(at0, _mm256_set1_epi8(2));
    const __m256i at4 = _mm256_add_epi8(at0, _mm256_set1_epi8(4));
    const __m256i at8 = _mm256_add_epi8(at0, _mm256_set1_epi8(8));
    const __m256i mul0 = _mm256_set1_epi32(static_cast<int>(kMul0)), mul4 = _mm256_set1_epi32(static_cast<int>(kMul4));
    const __m256i mul6 = _mm256_set1_epi32(static_cast<int>(kMul6)), mul8 = _mm256_set1_epi32(static_cast<int>(kMul8));
    const __m256i mul12 = _mm256_set1_epi32(static_cast<int>(kMul12)), mulHi = _mm256_set1_epi32(static_cast<int>(kMulHi));
    const __m256i laneBit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    std::uint64_t m4 = 0, m6 = 0, m12 = 0;
    for (unsigned g = 0; g < 64; g += 8) {
        if (((within >> g) & 0xFF) == 0) continue;
        const unsigned char* q = p + g;
        const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q))),
                                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 4)), 1);
        const __m256i x = _mm256_mullo_epi32(_mm256_shuffle_epi8(v, at0), mul0);
        const __m256i y = _mm256_add_epi32(x, _mm256_mullo_epi32(_mm256_shuffle_epi8(v, at4), mul8));
        // All ones in the lanes of `eight`.
        const __m256i wide = _mm256_set1_epi32(static_cast<int>((eight >> g) & 0xFF));
        const __m256i useY = _mm256_cmpeq_epi32(_mm256_and_si256(wide, laneBit), laneBit);
        const __m256i index = _mm256_srli_epi32(_mm256_blendv_epi8(x, y, useY), kBlockShift);
        const __m256i block = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), index, 4);
        const __m256i h4 = _mm256_mullo_epi32(x, mul4);
        const __m256i h6 = _mm256_add_epi32(h4, _mm256_mullo_epi32(_mm256_shuffle_epi8(v, at2), mul6));
        const __m256i h12 = _mm256_add_epi32(_mm256_mullo_epi32(y, mul12), _mm256_mullo_epi32(_mm256_shuffle_epi8(v, at8), mulHi));
        m4 |= hasKeys(block, h4) << g;
        m6 |= hasKeys(block, h6) << g;
        m12 |= hasKeys(block, h12) << g;
    }
    out[0] = m4 & within;
    out[1] = m6 & within;
    out[2] = m12 & within;
}

// GCC 12's AVX-512 headers start some intrinsics from an undefined register, which its flow analysis reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Bit j: whether both bits of the key in lane j are set in the block of lane j. Rotating left by a moves bit
// 31 - a to the top; the rotation takes its count modulo 32.
__attribute__((target("avx512f,avx512bw"), always_inline)) inline std::uint64_t hasKeys16(__m512i block, __m512i hash) {
    const __m512i both = _mm512_and_si512(_mm512_rolv_epi32(block, _mm512_srli_epi32(hash, 27)),
                                          _mm512_rolv_epi32(block, _mm512_srli_epi32(hash, 22)));
    return _mm512_cmplt_epi32_mask(both, _mm512_setzero_si512());
}

// Sixteen places at a time, where the processor has AVX-512: the same keys, the two bit tests as rotations
// into the top bit, the answers straight in mask registers.
__attribute__((target("avx512f,avx512bw"))) void keyHitsAvx512(const unsigned char* p, std::uint64_t within,
                                                               std::uint64_t eight, const std::uint32_t* table,
                                                               std::uint64_t out[3]) {
    // Lane j of quarter l holds the place p + 4l + j (quarter l is loaded from p + 4l).
    const __m512i at0 = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6));
    const __m512i at2 = _mm512_add_epi8(at0, _mm512_set1_epi8(2));
    const __m512i at4 = _mm512_add_epi8(at0, _mm512_set1_epi8(4));
    const __m512i at8 = _mm512_add_epi8(at0, _mm512_set1_epi8(8));
    const __m512i mul0 = _mm512_set1_epi32(static_cast<int>(kMul0)), mul4 = _mm512_set1_epi32(static_cast<int>(kMul4));
    const __m512i mul6 = _mm512_set1_epi32(static_cast<int>(kMul6)), mul8 = _mm512_set1_epi32(static_cast<int>(kMul8));
    const __m512i mul12 = _mm512_set1_epi32(static_cast<int>(kMul12)), mulHi = _mm512_set1_epi32(static_cast<int>(kMulHi));
    std::uint64_t m4 = 0, m6 = 0, m12 = 0;
    for (unsigned g = 0; g < 64; g += 16) {
        if (((within >> g) & 0xFFFF) == 0) continue;
        const unsigned char* q = p + g;
        __m512i v = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)));
        v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 4)), 1);
        v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 8)), 2);
        v = _mm512_inserti32x4(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 12)), 3);
        const __m512i x = _mm512_mullo_epi32(_mm512_shuffle_epi8(v, at0), mul0);
        const __m512i y = _mm512_add_epi32(x, _mm512_mullo_epi32(_mm512_shuffle_epi8(v, at4), mul8));
        const auto useY = static_cast<__mmask16>((eight >> g) & 0xFFFF);
        const __m512i index = _mm512_srli_epi32(_mm512_mask_blend_epi32(useY, x, y), kBlockShift);
        const __m512i block = _mm512_i32gather_epi32(index, table, 4);
        const __m512i h4 = _mm512_mullo_epi32(x, mul4);
        const __m512i h6 = _mm512_add_epi32(h4, _mm512_mullo_epi32(_mm512_shuffle_epi8(v, at2), mul6));
        const __m512i h12 = _mm512_add_epi32(_mm512_mullo_epi32(y, mul12), _mm512_mullo_epi32(_mm512_shuffle_epi8(v, at8), mulHi));
        m4 |= hasKeys16(block, h4) << g;
        m6 |= hasKeys16(block, h6) << g;
        m12 |= hasKeys16(block, h12) << g;
    }
    out[0] = m4 & within;
    out[1] = m6 & within;
    out[2] = m12 & within;
}
#pragma GCC diagnostic pop
#endif

} // namespace

std::uint32_t FilterWordIndex::shortKey(std::uint64_t bytes, unsigned length) {
    if (length == 1) return static_cast<std::uint32_t>(bytes & 0xFF);
    if (length == 2) return static_cast<std::uint32_t>(bytes & 0xFFFF);
    return static_cast<std::uint32_t>(((bytes & 0xFFFFFF) * 0x9E3779B97F4A7C15ull) >> (64 - kShortBits));
}

void FilterWordIndex::keyHits(const unsigned char* p, std::uint64_t within, std::uint64_t eight, std::uint64_t out[3]) const {
#if defined(HEARTH_FILTER_AVX2)
    if (lanes_ == 16) return keyHitsAvx512(p, within, eight, blocks_.data(), out);
    if (lanes_ == 8) return keyHitsAvx2(p, within, eight, blocks_.data(), out);
#endif
    keyHitsScalar(p, within, eight, blocks_.data(), out);
}

FilterWordIndex::FilterWordIndex(const std::vector<std::string>& words, Scan scan) : nextSame_(words.size(), kNone) {
#if defined(HEARTH_FILTER_AVX2)
    if (scan != Scan::Portable && __builtin_cpu_supports("avx2")) lanes_ = 8;
    if (scan == Scan::Fastest && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) lanes_ = 16;
#else
    (void)scan;
#endif
    blocks_.assign(std::size_t{1} << kBlockBits, 0);
    // A class whose words (of four bytes or more) all have eight bytes or more takes its blocks from eight:
    // the first four are shared by too many of them (in Thai, "\xE0\xB8" and one byte of the first character).
    std::size_t shortest[4] = {~std::size_t{0}, ~std::size_t{0}, ~std::size_t{0}, ~std::size_t{0}};
    for (const std::string& w : words)
        if (w.size() >= 4) {
            auto& m = shortest[firstByteClass(static_cast<unsigned char>(w[0]))];
            m = std::min(m, w.size());
        }
    for (unsigned c = 0; c < 4; ++c) eightByteBlock_[c] = shortest[c] >= 8;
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
            unsigned char head[16] = {};
            std::memcpy(head, wb, n < 16 ? n : 16);
            const Keys keys = keysOf(load4(head), load4(head + 2), load4(head + 4), load4(head + 8));
            useKey_[firstByteClass(wb[0])][length == 4 ? 0 : length == 6 ? 1 : 2] = true;
            blocks_[eightByteBlock_[firstByteClass(wb[0])] ? keys.block1 : keys.block0] |=
                twoBits(length == 4 ? keys.h4 : length == 6 ? keys.h6 : keys.h12);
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
    // The short-word test of one place, p pointing at it with at least 8 readable bytes (past the end of the
    // text they are zeros: the length check keeps them out).
    auto shortStart = [&](const unsigned char* p, std::size_t i) {
        const std::uint64_t lo = load8(p);
        for (unsigned length = 1; length <= 3; ++length) {
            const auto& table = shortTables_[length - 1];
            if (table.empty() || length > n - i) continue;
            const std::uint32_t bit = shortKey(lo, length);
            if ((table[bit >> 6] >> (bit & 63)) & 1) return true;
        }
        return false;
    };
    // The 64 places from base (offset `at` of the text), of which those of `within` are in the text: the
    // places that start a character, by class of their first byte; each class passes on the keys its words
    // have (the tests read 16 bytes from each place: past the end of the text they are zeros, at worst a false
    // start, which the walk rejects). Then the walks from the few that passed.
    auto scan = [&](const unsigned char* base, std::size_t at, std::uint64_t within) __attribute__((always_inline)) {
        Places pl = places(base);
        if (continuationStarts_) pl.starts = ~0ull;
        const std::uint64_t starts = pl.starts & within;
        const std::uint64_t byClass[4] = {starts & pl.ascii, starts & pl.lowLead3, starts & pl.lead3 & ~pl.lowLead3,
                                          starts & ~(pl.ascii | pl.lead3)};
        std::uint64_t want[3] = {0, 0, 0}, eight = 0;
        for (unsigned c = 0; c < 4; ++c) {
            for (unsigned key = 0; key < 3; ++key)
                if (useKey_[c][key]) want[key] |= byClass[c];
            if (eightByteBlock_[c]) eight |= byClass[c];
        }
        std::uint64_t hits = 0;
        if (const std::uint64_t any = want[0] | want[1] | want[2]) {
            std::uint64_t passed[3];
            keyHits(base, any, eight, passed);
            hits = (passed[0] & want[0]) | (passed[1] & want[1]) | (passed[2] & want[2]);
        }
        if (hasShort_) {
            for (std::uint64_t rest = starts & ~hits; rest;) {
                const auto k = static_cast<unsigned>(__builtin_ctzll(rest));
                rest &= rest - 1;
                hits |= static_cast<std::uint64_t>(shortStart(base + k, at + k)) << k;
            }
        }
        while (hits) {
            const auto k = static_cast<std::size_t>(__builtin_ctzll(hits));
            hits &= hits - 1;
            walk(at + k);
        }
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
    std::size_t tables = blocks_.capacity() * 4;
    for (const auto& t : shortTables_) tables += t.capacity() * 8;
    return states_.capacity() * sizeof(State) + sizeof root_ + edgeBytes_.capacity() + edgeTargets_.capacity() * 4 +
           nextSame_.capacity() * 4 + tables;
}

} // namespace hearth::net
