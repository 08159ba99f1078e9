#pragma once
// A configuration table: comma-separated text in a text asset of a bundle ("config" by default), read once per
// process and bundle/table pair, with row lookups by column name. Row 0 names the columns; the data rows are
// 1 to Count. Parsing rules: CsvRows.h.
//
// The parsed rows are shared by every instance of the same table (the cache `csvs`, never cleared); items,
// and the typed values their getters store, belong to one instance. Replacing `datas` changes that instance's
// rows only: `keys`, `items` and the cache stay as they were.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Object.h"
#include "net/data/CsvItem.h"
#include "net/data/CsvRows.h"

namespace hearth::net {

class CsvConfig : public core::Object {
public:
    // Every table parsed so far, keyed by bundle + "." + table name.
    static inline std::unordered_map<std::string, std::shared_ptr<const CsvRows>> csvs;

    std::shared_ptr<const CsvRows> datas;
    std::map<int, std::shared_ptr<CsvItem>> items;
    std::vector<std::optional<std::string>> keys;

    // Loads and parses the table `name` of the bundle `bundleName` ("config" when nothing), or takes it from
    // the cache. core::Error when the text asset is not available or the text does not parse; a failed load
    // leaves nothing in the cache.
    explicit CsvConfig(const std::string& name, const std::optional<std::string>& bundleName = std::nullopt);

    // Rows minus one: the header does not count.
    int Count() const { return static_cast<int>(datas->rowCount()) - 1; }
    // The item of row `row` (0 is the header, mapping every column name to itself), made on first use and
    // kept. core::Error for a row outside 0..Count or one with fewer fields than the header.
    std::shared_ptr<CsvItem> GetItem(int row);
    // The first column named exactly `key`, or -1.
    int KeyToIndex(const std::string& key) const;
    // The first data row whose field in the column `key` equals `value` exactly; nothing when none does or
    // `key` is no column. core::Error when a row before the match is too short for the column.
    std::shared_ptr<CsvItem> FindItem(const std::string& key, const std::string& value);
    std::vector<std::shared_ptr<CsvItem>> FindItems(const std::string& key, const std::string& value);
    std::shared_ptr<CsvItem> FindItem2keys(const std::string& key1, const std::string& value1, const std::string& key2,
                                           const std::string& value2);

    // The rows as plain values, and their replacement (for scripts).
    CsvRows::Table GetDatas() const { return datas->ToTable(); }
    void SetDatas(const CsvRows::Table& table) { datas = CsvRows::FromTable(table); }

private:
    bool matches(std::size_t row, int column, const std::string& value) const;
};

} // namespace hearth::net
