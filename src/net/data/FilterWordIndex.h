#pragma once
// The candidate picker of the text filter: finds in one pass over a text every word of the list that occurs
// in it. The filter then runs its own word-by-word loop over those candidates only, in list order, so its
// answers (and its masking, where words overlap) stay exactly those of the loop over the whole list; the index
// only spares the loop the words that cannot match.
//
// How: a trie of the words' bytes, and in front of it a filter on the bytes that start each word, so that the
// trie is walked only from the few places of a text where a word can begin. The filter is a blocked bit table
// of 32-bit blocks. A word picks a block by its first four bytes, or by eight when every word of four bytes
// or more starting in its class of first byte (ASCII, the 0xE0 lead, the other three-byte leads, the rest) has
// eight (Thai words share their first four bytes), and sets in it two bits chosen by its first 4, 6 or 12
// bytes (the long keys matter for Chinese and Thai, whose first characters are shared by many words). Testing
// a place of a text reads one block and checks the two bits of each key its class's words have (about one
// false start in a few hundred places for 10,000 words). All the hashes work on 32-bit lanes, so that where
// the processor has AVX2 the tests of eight places (sixteen with AVX-512) run at once, the blocks gathered;
// elsewhere each place that starts a character is tested on its own, with the same table and the same
// answers. Words of one to three bytes go into exact tables of their own, tested only when there are such
// words. Only places where a character starts can pass (no word of valid UTF-8 starts on a continuation byte;
// when one does, every byte is), and the trie is walked from the places that pass: a walk is no longer than
// the longest word.
//
// Layout, chosen for a phone's memory: a dense 256-entry table at the trie's root, elsewhere each node's edges
// sorted by byte in flat arrays; 128 KiB of blocks and at most 136 KiB of short-word tables.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hearth::net {

class FilterWordIndex {
public:
    // Empty words are not indexed (they match nowhere as substrings; the filter treats them itself).
    // How the places of a text are tested: as many at a time as the processor can (Fastest: sixteen with
    // AVX-512, eight with AVX2), at most eight (EightLanes), or one by one (Portable, what other processors
    // run). The answers are the same.
    enum class Scan { Fastest, Portable, EightLanes };
    explicit FilterWordIndex(const std::vector<std::string>& words, Scan scan = Scan::Fastest);

    // Whether Candidates tests several places at a time, and how many.
    bool Vectorised() const { return lanes_ > 1; }
    unsigned Lanes() const { return lanes_; }

    // Appends to `out`, in ascending order and each once, the positions in the word list of every word that
    // occurs in `text` as a byte substring.
    void Candidates(std::string_view text, std::vector<std::uint32_t>& out) const;

    std::size_t StateCount() const { return states_.size(); }
    // Bytes held by the automaton's arrays.
    std::size_t MemoryBytes() const;

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    struct State {
        std::uint32_t firstWord = kNone; // a word ending here; more in nextSame_
        std::uint32_t edgeBegin = 0;
        std::uint32_t edgeCount = 0;
    };
    static constexpr unsigned kBlockBits = 15;   // 32,768 blocks of 32 bits
    static constexpr unsigned kShortBits = 20;   // the three-byte table, hashed

    std::uint32_t child(std::uint32_t state, unsigned char byte) const;
    static std::uint32_t shortKey(std::uint64_t bytes, unsigned length);
    // Bit k of out[0], out[1], out[2]: whether the place p + k passes the test of a key of 4, 6, 12 bytes,
    // for the places of `within` (the rest are left clear); the places of `eight` read the block chosen by
    // their first eight bytes, the others by four. p + k + 15 must be readable for k < 64.
    void keyHits(const unsigned char* p, std::uint64_t within, std::uint64_t eight, std::uint64_t out[3]) const;

    std::vector<State> states_;
    std::uint32_t root_[256];
    std::vector<unsigned char> edgeBytes_;
    std::vector<std::uint32_t> edgeTargets_;
    std::vector<std::uint32_t> nextSame_; // per word: the next word with the same text, or kNone
    std::vector<std::uint32_t> blocks_;
    // The class of a place's first byte: 0 below 0x80, 1 the lead 0xE0 of a three-byte character (Thai and
    // the Indic scripts), 2 the other leads of three-byte characters (Chinese among them), 3 any other.
    static unsigned firstByteClass(unsigned char b) {
        return b < 0x80 ? 0 : b == 0xE0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : 3;
    }
    // Per class of the first byte: which keys (of 4, 6, 12 bytes) words starting with such a byte have.
    bool useKey_[4][3] = {};
    // Exact start tables of the short words: one byte (256 bits), two (2^16 bits), three (hashed, 2^20 bits).
    std::vector<std::uint64_t> shortTables_[3];
    bool hasShort_ = false;
    bool continuationStarts_ = false; // some word starts on a UTF-8 continuation byte
    bool eightByteBlock_[4] = {};     // per class of the first byte: blocks chosen by eight bytes, not four
    unsigned lanes_ = 1;
};

} // namespace hearth::net
