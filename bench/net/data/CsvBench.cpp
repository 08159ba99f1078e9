// Parsing a 10 MB, 20-column configuration table, against a raw scan of the same bytes that only counts line
// feeds and commas (the least any parser must do). Goal: the parse within 3x of the scan.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "net/data/CsvRows.h"

namespace {

// A table as the game's tools export it: ids, names, numbers, a few quoted texts with commas, CRLF lines.
const std::string& table() {
    static const std::string text = [] {
        std::mt19937 random(42);
        std::string t;
        for (int c = 0; c < 20; ++c) t += (c ? ",col" : "col") + std::to_string(c);
        t += "\r\n";
        const char* words[] = {"sword", "shield", "potion", "ดาบ", "โล่", "elixir", "gold", "gem", "armor", "boots"};
        for (int row = 1; t.size() < 10u * 1024 * 1024; ++row) {
            t += std::to_string(row);
            for (int c = 1; c < 20; ++c) {
                t += ',';
                switch (random() % 6) {
                case 0: t += std::to_string(random() % 100000); break;
                case 1: t += std::to_string(random() % 1000) + "." + std::to_string(random() % 100); break;
                case 2: t += words[random() % 10]; break;
                case 3: t += std::string(words[random() % 10]) + "_" + std::to_string(random() % 50); break;
                case 4: if (random() % 20 == 0) t += "\"" + std::string(words[random() % 10]) + ", " + words[random() % 10] + "\""; else t += "0"; break;
                default: break; // an empty field
                }
            }
            t += "\r\n";
        }
        return t;
    }();
    return text;
}

void BM_CsvRawScan(benchmark::State& state) {
    const std::string& text = table();
    for (auto _ : state) {
        std::size_t lines = 0, commas = 0;
        for (char c : text) {
            lines += c == '\n';
            commas += c == ',';
        }
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(commas);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_CsvParse(benchmark::State& state) {
    const std::string& text = table();
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string copy = text; // the table owns its text; the copy is not the parser's work
        state.ResumeTiming();
        auto parsed = hearth::net::CsvRows::Parse(std::move(copy), "bench");
        rows = parsed->rowCount();
        benchmark::DoNotOptimize(parsed);
        state.PauseTiming();
        parsed.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

} // namespace

BENCHMARK(BM_CsvRawScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvParse)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
