#pragma once
// The candidate picker of the text filter: an Aho-Corasick automaton over the bytes of every word, which
// finds in one pass over a text every word that occurs in it. The filter then runs its own word-by-word loop
// over those candidates only, in list order, so its answers (and its masking, where words overlap) stay
// exactly those of the loop over the whole list; the index only spares the loop the words that cannot match.
//
// Layout, chosen for a phone's memory rather than for the last nanosecond: a dense 256-entry table at the
// root (where most bytes of a text land), and elsewhere each state's edges sorted by byte in flat arrays,
// searched linearly when short and by halving when long. A text costs at most two edge lookups per byte on
// average (a goto or a failure step), plus one step per word found.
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
        std::uint32_t fail = 0;
        std::uint32_t firstWord = kNone; // a word ending here; more in nextSame_
        std::uint32_t outputLink = kNone; // nearest state down the failure chain where a word ends
        std::uint32_t edgeBegin = 0;
        std::uint32_t edgeCount = 0;
    };

    std::uint32_t child(std::uint32_t state, unsigned char byte) const;

    std::vector<State> states_;
    std::uint32_t root_[256];
    std::vector<unsigned char> edgeBytes_;
    std::vector<std::uint32_t> edgeTargets_;
    std::vector<std::uint32_t> nextSame_; // per word: the next word with the same text, or kNone
};

} // namespace hearth::net
