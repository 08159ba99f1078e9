/*
 * Builds a trie of the words in three steps, then scans a text through it and reports the list
 * positions of the words found. The constructor numbers states in order of creation with 0 as the
 * root, flattens the edges, and adds the failure and output links last, because child() reads the
 * flat arrays. After that the arrays do not change, and Candidates() keeps its scan state in
 * locals.
 */
#include "net/FilterWordIndex.h"

#include <algorithm>
#include <unordered_map>

namespace hearth::net {

FilterWordIndex::FilterWordIndex(const std::vector<std::string>& words) : nextSame_(words.size(), kNone) {
    // 1. The trie, with its edges in a hash map while it grows.
    std::unordered_map<std::uint64_t, std::uint32_t> edges;
    std::vector<std::uint32_t> lastWord; // per state: the last word added that ends there
    states_.emplace_back();
    lastWord.push_back(kNone);
    std::size_t totalBytes = 0;
    for (const std::string& w : words) totalBytes += w.size();
    edges.reserve(totalBytes);
    // One state per byte plus the root is the upper bound, reached when no words share a prefix.
    states_.reserve(totalBytes + 1);
    for (std::uint32_t id = 0; id < words.size(); ++id) {
        const std::string& w = words[id];
        // An empty word would end at state 0 and make the root itself report a match.
        if (w.empty()) continue;
        std::uint32_t s = 0;
        for (unsigned char c : w) {
            // The key packs the state above the byte: state 3 with byte 0x61 gives 0x361, which
            // step 2 splits again.
            const std::uint64_t key = (static_cast<std::uint64_t>(s) << 8) | c;
            auto [it, inserted] = edges.try_emplace(key, static_cast<std::uint32_t>(states_.size()));
            if (inserted) {
                states_.emplace_back();
                lastWord.push_back(kNone);
            }
            s = it->second;
        }
        // Equal words share one end state, so they form a chain. For {"ab", "x", "ab"} the state
        // gets firstWord 0 and nextSame_[0] becomes 2.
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
        // child() halves long edge lists by byte, so each list must be in byte order.
        std::sort(list.begin(), list.end());
        states_[s].edgeBegin = static_cast<std::uint32_t>(edgeBytes_.size());
        states_[s].edgeCount = static_cast<std::uint32_t>(list.size());
        for (const auto& [byte, target] : list) {
            edgeBytes_.push_back(byte);
            edgeTargets_.push_back(target);
        }
    }
    // A byte with no edge at the root leads back to the root, so root_ never holds kNone and
    // failure walks end there.
    std::fill(std::begin(root_), std::end(root_), 0u);
    for (const auto& [byte, target] : out[0]) root_[byte] = target;

    // 3. Failure and output links, breadth first so that every shorter state is done before a longer one.
    std::vector<std::uint32_t> queue;
    queue.reserve(states_.size());
    for (const auto& [byte, target] : out[0]) {
        states_[target].fail = 0;
        queue.push_back(target);
    }
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::uint32_t s = queue[head];
        const State& st = states_[s];
        for (std::uint32_t e = st.edgeBegin; e < st.edgeBegin + st.edgeCount; ++e) {
            const unsigned char c = edgeBytes_[e];
            const std::uint32_t t = edgeTargets_[e];
            // Follows the failure chain of the parent until a state has an edge for c. With "she"
            // and "he", the state for "sh" fails to "h", which has an edge for 'e', so "she" fails
            // to "he" and takes it as its output link.
            std::uint32_t f = st.fail;
            std::uint32_t next;
            for (;;) {
                next = f == 0 ? root_[c] : child(f, c);
                if (next != kNone || f == 0) break;
                f = states_[f].fail;
            }
            if (next == kNone || next == t) next = 0;
            states_[t].fail = next;
            // Links past states where no word ends. The target is shorter than t, so its own link
            // is already final.
            states_[t].outputLink = states_[next].firstWord != kNone ? next : states_[next].outputLink;
            queue.push_back(t);
        }
    }
}

// Returns kNone when there is no edge, for state 0 too, so callers use root_ for the root.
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

// Collects end states first and turns them into word positions afterwards, so a word repeated in
// the text costs one list entry.
void FilterWordIndex::Candidates(std::string_view text, std::vector<std::uint32_t>& out) const {
    // Entries already in `out` are kept and stay outside the final sort.
    const std::size_t first = out.size();
    // The states where a word ends, as met; the same state may come up many times.
    std::uint32_t found[64];
    std::size_t foundCount = 0;
    std::vector<std::uint32_t> more;
    auto report = [&](std::uint32_t s) {
        if (foundCount < 64) {
            found[foundCount++] = s;
        } else {
            more.push_back(s);
        }
    };
    std::uint32_t s = 0;
    for (unsigned char c : text) {
        for (;;) {
            if (s == 0) {
                s = root_[c];
                break;
            }
            const std::uint32_t t = child(s, c);
            if (t != kNone) {
                s = t;
                break;
            }
            // No edge here: retry the same byte from the longest suffix that is also a prefix of
            // some word.
            s = states_[s].fail;
        }
        // Starts at this state if a word ends in it, otherwise at the nearest suffix where one
        // does. After "she" this reports "she" and then "he".
        for (std::uint32_t o = states_[s].firstWord != kNone ? s : states_[s].outputLink; o != kNone;
             o = states_[o].outputLink)
            report(o);
    }
    // Short texts find few words: sort them in place and only fall back to the heap when there are many.
    std::uint32_t* begin = found;
    std::uint32_t* end = found + foundCount;
    if (!more.empty()) {
        // `found` is full by now, so both parts are joined before sorting.
        more.insert(more.end(), found, found + foundCount);
        begin = more.data();
        end = more.data() + more.size();
    }
    // Each word belongs to one end state, so removing repeated states is enough to make the
    // positions unique.
    std::sort(begin, end);
    end = std::unique(begin, end);
    for (const std::uint32_t* o = begin; o != end; ++o)
        for (std::uint32_t w = states_[*o].firstWord; w != kNone; w = nextSame_[w]) out.push_back(w);
    // States are numbered by trie growth, not by list position, hence a second sort.
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

// Counts capacity rather than size, so reserved but unused room is included.
std::size_t FilterWordIndex::MemoryBytes() const {
    return states_.capacity() * sizeof(State) + sizeof root_ + edgeBytes_.capacity() + edgeTargets_.capacity() * 4 +
           nextSame_.capacity() * 4;
}

} // namespace hearth::net
