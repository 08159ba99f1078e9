// Any text either parses as a configuration table or fails with core::Error, and every row, item and lookup
// of a parsed table stays in bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Error.h"
#include "net/data/CsvConfig.h"
#include "net/data/TextAssetSource.h"

using namespace hearth;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::string text;
    text.assign(reinterpret_cast<const char*>(data), size);
    net::TextAssetSource::read = [](const std::string&, const std::string&) -> std::optional<std::string> { return text; };
    net::CsvConfig::csvs.clear(); // every input is a table of its own
    try {
        net::CsvConfig table("fuzz");
        const int count = table.Count();
        for (int row = 0; row <= count; ++row) {
            try {
                auto item = table.GetItem(row);
                for (const auto& key : table.keys) {
                    if (!key) continue;
                    (void)item->GetString(*key);
                    try {
                        (void)item->GetInt(*key);
                    } catch (const core::Error&) {
                    }
                    try {
                        (void)item->GetFloat(*key);
                    } catch (const core::Error&) {
                    }
                }
            } catch (const core::Error&) {
                // a row shorter than the header
            }
        }
        if (!table.keys.empty() && table.keys[0]) {
            try {
                (void)table.FindItems(*table.keys[0], "1");
            } catch (const core::Error&) {
            }
        }
        // The rows survive a round trip through plain values.
        auto copy = net::CsvRows::FromTable(table.GetDatas());
        if (copy->ToTable() != table.GetDatas()) __builtin_trap();
    } catch (const core::Error&) {
        // an unrepairable quote: the whole table fails, and nothing is cached
        if (net::CsvConfig::csvs.count("config.fuzz")) __builtin_trap();
    }
    return 0;
}
