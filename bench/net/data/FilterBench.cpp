// The forbidden-word filter over 10,000 words, on messages of 20 to 200 characters:
//   - Plain: the word-by-word loop over the whole list (the reference, about 300-500 us a message);
//   - Indexed: FilterHelper.IsStFilter, the candidate index and then the same loop over the candidates;
//   - Hyperscan (where installed): the same words as literals, reporting every word found (the work of the
//     candidate index) or stopping at the first (the yes/no answer).
// Goals: Indexed at least 100x faster than Plain, and within 2x of Hyperscan. The cost of building the index
// (done on first use) is measured on its own, with its memory as a counter.
#include <benchmark/benchmark.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "net/data/FilterHelper.h"
#include "net/data/FilterWordIndex.h"
#include "net/data/TextAssetSource.h"

#ifdef HEARTH_BENCH_HYPERSCAN
#include <hs.h>
#endif

namespace {

std::string utf8(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// A character as chat messages hold them: Chinese, Thai, Latin letters, digits and spaces.
std::string randomChar(std::mt19937& random) {
    switch (random() % 4) {
    case 0: return utf8(0x4E00 + random() % 2000);
    case 1: return utf8(0x0E01 + random() % 46);
    case 2: return utf8('a' + random() % 26);
    default: return random() % 3 ? utf8('a' + random() % 26) : std::string(1, " 0123456789"[random() % 11]);
    }
}

struct Fixture {
    std::vector<std::string> words;
    std::vector<std::string> messages;
    std::string listText;

    Fixture() {
        std::mt19937 random(7);
        std::set<std::string> seen;
        while (words.size() < 10000) {
            std::string w;
            const unsigned kind = random() % 10;
            if (kind < 5) {
                for (unsigned n = 2 + random() % 3; n > 0; --n) w += utf8(0x4E00 + random() % 2000);
            } else if (kind < 8) {
                for (unsigned n = 5 + random() % 5; n > 0; --n) w += utf8('a' + random() % 26);
            } else {
                for (unsigned n = 4 + random() % 3; n > 0; --n) w += utf8(0x0E01 + random() % 46);
            }
            if (seen.insert(w).second) words.push_back(w);
        }
        for (std::size_t i = 0; i < words.size(); ++i) listText += (i ? "|(" : "(") + words[i] + ")";
        for (int m = 0; m < 512; ++m) {
            // One message in five holds a listed word, at a character boundary.
            std::vector<std::string> chars(20 + random() % 181);
            for (std::string& c : chars) c = randomChar(random);
            if (random() % 5 == 0) chars[random() % chars.size()] = words[random() % words.size()];
            std::string text;
            for (const std::string& c : chars) text += c;
            messages.push_back(text);
        }
    }
};

const Fixture& fixture() {
    static const Fixture f;
    return f;
}

hearth::net::FilterHelper& filter() {
    static hearth::net::FilterHelper* f = [] {
        hearth::net::TextAssetSource::read = [](const std::string&, const std::string&) -> std::optional<std::string> {
            return fixture().listText;
        };
        return &hearth::net::FilterHelper::Manager();
    }();
    return *f;
}

void BM_FilterPlain(benchmark::State& state) {
    auto& f = filter();
    const auto& messages = fixture().messages;
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        std::string input = messages[i++ % messages.size()];
        hits += f.IsStFilterPlain(input, false);
    }
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_FilterIndexed(benchmark::State& state) {
    auto& f = filter();
    f.Index();
    const bool isReplace = state.range(0) != 0;
    // Without isReplace the input is left as it is, so the messages serve as they are; with it each call
    // masks a fresh copy (the copy is part of that figure).
    std::vector<std::string> messages = fixture().messages;
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        std::string& message = messages[i++ % messages.size()];
        if (isReplace) {
            std::string input = message;
            hits += f.IsStFilter(input, true);
            benchmark::DoNotOptimize(input);
        } else {
            hits += f.IsStFilter(message, false);
        }
    }
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

void BM_FilterIndexBuild(benchmark::State& state) {
    const auto& words = fixture().words;
    std::size_t bytes = 0, states = 0;
    for (auto _ : state) {
        hearth::net::FilterWordIndex index(words);
        bytes = index.MemoryBytes();
        states = index.StateCount();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["memory_KiB"] = static_cast<double>(bytes) / 1024.0;
    state.counters["states"] = static_cast<double>(states);
}

#ifdef HEARTH_BENCH_HYPERSCAN
struct Hyperscan {
    hs_database_t* db = nullptr;
    hs_scratch_t* scratch = nullptr;
    Hyperscan() {
        const auto& words = fixture().words;
        std::vector<const char*> patterns;
        std::vector<std::size_t> lengths;
        std::vector<unsigned> flags(words.size(), HS_FLAG_SINGLEMATCH), ids(words.size());
        for (std::size_t i = 0; i < words.size(); ++i) {
            patterns.push_back(words[i].data());
            lengths.push_back(words[i].size());
            ids[i] = static_cast<unsigned>(i);
        }
        hs_compile_error_t* error = nullptr;
        if (hs_compile_lit_multi(patterns.data(), flags.data(), ids.data(), lengths.data(),
                                 static_cast<unsigned>(words.size()), HS_MODE_BLOCK, nullptr, &db, &error) != HS_SUCCESS) {
            hs_free_compile_error(error);
            db = nullptr;
            return;
        }
        hs_alloc_scratch(db, &scratch);
    }
};

const Hyperscan& hyperscan() {
    static const Hyperscan h;
    return h;
}

void BM_HyperscanAllWords(benchmark::State& state) {
    const Hyperscan& h = hyperscan();
    if (!h.db) {
        state.SkipWithError("Hyperscan could not compile the words");
        return;
    }
    const auto& messages = fixture().messages;
    std::size_t i = 0;
    std::vector<unsigned> found;
    for (auto _ : state) {
        const std::string& input = messages[i++ % messages.size()];
        found.clear();
        hs_scan(h.db, input.data(), static_cast<unsigned>(input.size()), 0, h.scratch,
                [](unsigned id, unsigned long long, unsigned long long, unsigned, void* ctx) {
                    static_cast<std::vector<unsigned>*>(ctx)->push_back(id);
                    return 0;
                },
                &found);
        benchmark::DoNotOptimize(found.data());
    }
}

void BM_HyperscanFirstWord(benchmark::State& state) {
    const Hyperscan& h = hyperscan();
    if (!h.db) {
        state.SkipWithError("Hyperscan could not compile the words");
        return;
    }
    const auto& messages = fixture().messages;
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const std::string& input = messages[i++ % messages.size()];
        bool hit = false;
        hs_scan(h.db, input.data(), static_cast<unsigned>(input.size()), 0, h.scratch,
                [](unsigned, unsigned long long, unsigned long long, unsigned, void* ctx) {
                    *static_cast<bool*>(ctx) = true;
                    return 1; // stop at the first word
                },
                &hit);
        hits += hit;
    }
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HyperscanAllWords)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HyperscanFirstWord)->Unit(benchmark::kMicrosecond);
#endif

} // namespace

BENCHMARK(BM_FilterPlain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterIndexed)->Arg(0)->Arg(1)->ArgName("isReplace")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterIndexBuild)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
