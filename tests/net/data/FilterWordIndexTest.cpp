#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "net/data/FilterWordIndex.h"

using hearth::net::FilterWordIndex;

namespace {

// The words of the list that occur in the text, by brute force: what Candidates must find.
std::vector<std::uint32_t> occurring(const std::vector<std::string>& words, const std::string& text) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < words.size(); ++i)
        if (!words[i].empty() && text.find(words[i]) != std::string::npos) out.push_back(i);
    return out;
}

std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// Every way of scanning, on one list and one text, against the brute force.
struct Scans {
    FilterWordIndex fast, eight, portable;
    explicit Scans(const std::vector<std::string>& words)
        : fast(words), eight(words, FilterWordIndex::Scan::EightLanes), portable(words, FilterWordIndex::Scan::Portable) {}
};
void expectCandidates(const std::vector<std::string>& words, const Scans& scans, const std::string& text, int& found) {
    const FilterWordIndex& fast = scans.fast;
    const FilterWordIndex& portable = scans.portable;
    const std::vector<std::uint32_t> expected = occurring(words, text);
    std::vector<std::uint32_t> got{12345}; // Candidates appends: what was there stays
    fast.Candidates(text, got);
    ASSERT_EQ(got.front(), 12345u);
    got.erase(got.begin());
    ASSERT_EQ(got, expected) << fast.Lanes() << " places at a time, text of " << text.size() << " bytes";
    got.clear();
    scans.eight.Candidates(text, got);
    ASSERT_EQ(got, expected) << scans.eight.Lanes() << " places at a time, text of " << text.size() << " bytes";
    got.clear();
    portable.Candidates(text, got);
    ASSERT_EQ(got, expected) << "one place at a time, text of " << text.size() << " bytes";
    found += !expected.empty();
}

} // namespace

TEST(FilterWordIndexTest, ScanKinds) {
    const std::vector<std::string> words = {"abcd"};
    EXPECT_FALSE(FilterWordIndex(words, FilterWordIndex::Scan::Portable).Vectorised());
    EXPECT_EQ(FilterWordIndex(words, FilterWordIndex::Scan::Portable).Lanes(), 1u);
#if defined(__x86_64__) && defined(__GNUC__)
    // On this processor kind the vectorised scans are what runs, so the comparisons below cover them.
    const bool avx2 = __builtin_cpu_supports("avx2");
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    EXPECT_EQ(FilterWordIndex(words, FilterWordIndex::Scan::EightLanes).Lanes(), avx2 ? 8u : 1u);
    EXPECT_EQ(FilterWordIndex(words).Lanes(), avx512 ? 16u : avx2 ? 8u : 1u);
#endif
}

// Random lists and texts over small alphabets, so that words share starts, nest and repeat: words of one byte
// to about forty (every key length and the short-word tables), texts across several 64-byte blocks and every
// length of tail, listed words planted at the start, the end and in between.
TEST(FilterWordIndexTest, CandidatesAreTheWordsThatOccur) {
    const std::vector<std::vector<std::string>> alphabets = {
        {"a", "b", "c", " "},
        {"\xE0\xB8\x81" /* ก */, "\xE0\xB8\x82", "\xE4\xB8\x80" /* 一 */, "\xE4\xB8\x81", "a"},
        {"a", "\xC3\xA9" /* é */, "\xF0\x9F\x98\x80" /* 😀 */, "\xE5\x9B\xBD", "\xE0\xB8\x81", "*"},
        {"a", "b", "\x81" /* a lone continuation byte */, "\xE0\xB8\x81", std::string(1, '\0')},
    };
    std::mt19937 random(99);
    int lists = 0, found = 0, texts = 0;
    for (const auto& alphabet : alphabets) {
        auto randomText = [&](std::size_t maxChars) {
            std::string s;
            for (std::size_t n = random() % (maxChars + 1); n > 0; --n) s += alphabet[random() % alphabet.size()];
            return s;
        };
        for (int list = 0; list < 60; ++list, ++lists) {
            std::vector<std::string> words;
            const std::size_t count = 1 + random() % (list % 3 == 0 ? 400 : 30);
            const bool withShort = list % 2 == 0;
            while (words.size() < count) {
                std::string w = randomText(random() % 3 == 0 ? 14 : 6);
                if (!withShort && w.size() < 4) continue;
                words.push_back(w);
            }
            const Scans scans(words);
            for (int k = 0; k < 40; ++k, ++texts) {
                std::string text = randomText(k % 4 == 0 ? 200 : 60);
                const std::string& word = words[random() % words.size()];
                switch (random() % 4) {
                case 0: text = word + text; break;
                case 1: text += word; break;
                case 2: text.insert(random() % (text.size() + 1), word); break;
                default: break;
                }
                expectCandidates(words, scans, text, found);
                if (HasFatalFailure()) return;
            }
        }
    }
    EXPECT_EQ(texts, 4 * 60 * 40);
    EXPECT_GT(found, texts / 2); // most texts hold some word
}

// A list the size of a game's, where the start tables are well filled: Chinese, Latin and Thai words, and
// chat-like messages, some holding a listed word.
TEST(FilterWordIndexTest, TenThousandWords) {
    std::mt19937 random(7);
    std::set<std::string> seen;
    std::vector<std::string> words;
    while (words.size() < 10000) {
        std::string w;
        const unsigned kind = random() % 10;
        if (kind < 5) {
            for (unsigned n = 2 + random() % 3; n > 0; --n) w += utf8(0x4E00 + random() % 2000);
        } else if (kind < 8) {
            for (unsigned n = 3 + random() % 7; n > 0; --n) w += utf8('a' + random() % 26);
        } else {
            for (unsigned n = 4 + random() % 3; n > 0; --n) w += utf8(0x0E01 + random() % 46);
        }
        if (seen.insert(w).second) words.push_back(w);
    }
    const Scans scans(words);
    int found = 0;
    for (int m = 0; m < 300; ++m) {
        std::string text;
        for (unsigned n = 20 + random() % 181; n > 0; --n) {
            switch (random() % 4) {
            case 0: text += utf8(0x4E00 + random() % 2000); break;
            case 1: text += utf8(0x0E01 + random() % 46); break;
            default: text += utf8('a' + random() % 26); break;
            }
            if (random() % 100 == 0) text += words[random() % words.size()];
        }
        expectCandidates(words, scans, text, found);
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(found, 100);
}
