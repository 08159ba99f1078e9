#pragma once
// The candidate picker of the text filter: finds in one pass over a text every word of the list that occurs
// in it. The filter then runs its own word-by-word loop over those candidates only, in list order, so its
// answers (and its masking, where words overlap) stay exactly those of the loop over the whole list; the index
// only spares the loop the words that cannot match.
//
// How: a trie of the words' bytes, and in front of it a filter on the bytes that start each word, so that the
// trie is walked only from the few places of a text where a word can begin. The filter is two blocked bit
// tables. A word of four to eleven bytes picks a 64-bit block of the first table by its first four bytes and
// sets in it two bits chosen by its first 4 or 6 bytes; a word of twelve bytes or more picks a block of the
// second table by its first eight bytes and sets two bits chosen by its first 12 (the long keys matter for
// Chinese and Thai, whose first characters are shared by many words). Testing a place of a text reads one
// block of each table and checks each key's two bits (about one false start in a hundred places for 10,000
// words), with only the key lengths that words starting with a byte of the place's class have (ASCII, the
// 0xE0 lead, the other three-byte leads, the rest): the places of a block are grouped by class first. Words of one to three bytes go into exact tables of their own, tested only when there are such
// words. Only places where a character starts are tested (no word of valid UTF-8 starts on a continuation
// byte; when one does, every byte is), and the trie is walked from the places that pass: a walk is no longer
// than the longest word.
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
    explicit FilterWordIndex(const std::vector<std::string>& words);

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
    static constexpr unsigned kBlockBits = 13;   // 8,192 blocks of 64 bits per table
    static constexpr unsigned kShortBits = 20;   // the three-byte table, hashed

    std::uint32_t child(std::uint32_t state, unsigned char byte) const;
    // The block of a start: of its first four bytes (table 0) or eight (table 1); `lo` holds bytes 0-7 and
    // `hi` bytes 8-15 of the place, little-endian.
    static std::uint32_t blockOf(std::uint64_t lo, unsigned table);
    // The two bits in a block of the key made of the first `length` bytes.
    static std::uint64_t bitOf(std::uint64_t lo, std::uint64_t hi, unsigned length);
    static std::uint32_t shortKey(std::uint64_t bytes, unsigned length);
    static bool test(const std::vector<std::uint64_t>& table, std::uint32_t bit) {
        return (table[bit >> 6] >> (bit & 63)) & 1;
    }

    std::vector<State> states_;
    std::uint32_t root_[256];
    std::vector<unsigned char> edgeBytes_;
    std::vector<std::uint32_t> edgeTargets_;
    std::vector<std::uint32_t> nextSame_; // per word: the next word with the same text, or kNone
    std::vector<std::uint64_t> blocks_[2];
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
};

} // namespace hearth::net
