/*
 * Loads a named CSV table and answers lookups by row or by column value with items built on
 * demand. Row 0 holds the column names and the searches start at row 1, with the same numbering in
 * GetItem. The constructor fills datas and keys, taking rows from the static csvs when the table
 * was loaded before. The finders turn a name into a column, scan the rows and pass a hit to
 * GetItem, which keeps what it builds in items, so a row asked for twice gives the same object.
 */
#include "net/data/CsvConfig.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "net/data/CsvMap.h"
#include "net/data/TextAssetSource.h"

namespace hearth::net {

CsvConfig::CsvConfig(const std::string& name, const std::optional<std::string>& bundleName) {
    const std::string bundle = bundleName ? *bundleName : "config";
    // Table "items" without a bundle becomes "config.items".
    const std::string cacheKey = bundle + "." + name;
    auto cached = csvs.find(cacheKey);
    if (cached != csvs.end()) {
        datas = cached->second;
    } else {
        std::optional<std::string> text = TextAssetSource::Read(bundle, name);
        // Thrown before anything is cached, so a later construction tries to read the table again.
        if (!text) throw core::Error("CsvConfig: the table '" + name + "' is not available in the bundle '" + bundle + "'");
        datas = CsvRows::Parse(std::move(*text), cacheKey);
        csvs.emplace(cacheKey, datas);
    }
    // A header field without a value still takes its place in keys, so that the position in keys
    // stays the column number. KeyToIndex passes over such a column, while GetItem throws on it.
    keys.reserve(datas->fieldCount(0));
    for (std::size_t c = 0; c < datas->fieldCount(0); ++c) keys.push_back(datas->value(0, c));
}

std::shared_ptr<CsvItem> CsvConfig::GetItem(int row) {
    auto found = items.find(row);
    if (found != items.end()) return found->second;
    // Both ends are accepted. Row 0 gives an item that maps the column names to themselves.
    if (row < 0 || row > Count())
        throw core::Error("CsvConfig.GetItem: row " + std::to_string(row) + " is outside 0 to " + std::to_string(Count()));
    const auto r = static_cast<std::size_t>(row);
    // Only a short row is an error; fields beyond the named columns are left out of the item.
    if (datas->fieldCount(r) < keys.size())
        throw core::Error("CsvConfig.GetItem: row " + std::to_string(row) + " has " + std::to_string(datas->fieldCount(r)) +
                          " fields, fewer than the " + std::to_string(keys.size()) + " columns");
    auto item = std::make_shared<CsvItem>();
    // In column order, so that of two equal column names the later one wins.
    for (std::size_t c = 0; c < keys.size(); ++c) {
        if (!keys[c]) throw core::Error("CsvConfig.GetItem: column " + std::to_string(c) + " has no name");
        // A missing value is stored as monostate and not skipped, so the item has an entry for
        // every column name.
        if (datas->hasValue(r, c))
            item->Set(*keys[c], std::string(datas->field(r, c)));
        else
            item->Set(*keys[c], std::monostate{});
    }
    // Stored once complete, so a throw in the loop leaves no half-filled item for the next call to
    // find.
    items.emplace(row, item);
    return item;
}

// The first of two equal names wins here, while an item holds the later one's value: with columns
// id, name, id a search for "id" compares column 0 and the item shows column 2.
int CsvConfig::KeyToIndex(const std::string& key) const {
    for (std::size_t c = 0; c < keys.size(); ++c)
        if (keys[c] && *keys[c] == key) return static_cast<int>(c);
    return -1;
}

// `column` must not be negative, as the cast would make it huge; callers return early on -1. A
// missing value matches nothing, and a row too short for the column throws instead of counting as
// a mismatch.
bool CsvConfig::matches(std::size_t row, int column, const std::string& value) const {
    const auto c = static_cast<std::size_t>(column);
    if (datas->fieldCount(row) <= c)
        throw core::Error("CsvConfig: row " + std::to_string(row) + " has no field in column " + std::to_string(column));
    return datas->hasValue(row, c) && datas->field(row, c) == value;
}

// The first match in row order wins. An unknown column gives null, just as no match does.
std::shared_ptr<CsvItem> CsvConfig::FindItem(const std::string& key, const std::string& value) {
    const int column = KeyToIndex(key);
    if (column < 0) return nullptr;
    for (std::size_t r = 1; r < datas->rowCount(); ++r)
        if (matches(r, column, value)) return GetItem(static_cast<int>(r));
    return nullptr;
}

std::vector<std::shared_ptr<CsvItem>> CsvConfig::FindItems(const std::string& key, const std::string& value) {
    std::vector<std::shared_ptr<CsvItem>> found;
    const int column = KeyToIndex(key);
    if (column < 0) return found;
    // Hits come in row order; each becomes an item through GetItem, so one malformed matching row
    // makes the whole search throw.
    for (std::size_t r = 1; r < datas->rowCount(); ++r)
        if (matches(r, column, value)) found.push_back(GetItem(static_cast<int>(r)));
    return found;
}

std::shared_ptr<CsvItem> CsvConfig::FindItem2keys(const std::string& key1, const std::string& value1,
                                                  const std::string& key2, const std::string& value2) {
    const int c1 = KeyToIndex(key1);
    const int c2 = KeyToIndex(key2);
    if (c1 < 0 || c2 < 0) return nullptr;
    // The second column is looked at only when the first matches, so a row too short for key2
    // throws only if its key1 value fits.
    for (std::size_t r = 1; r < datas->rowCount(); ++r)
        if (matches(r, c1, value1) && matches(r, c2, value2)) return GetItem(static_cast<int>(r));
    return nullptr;
}

static const core::Registration registration([](core::TypeRegistry& r) {
    // Scripts make a table with its name, and optionally the bundle: CsvConfig.New("items" [, "config"]).
    // The indexer config[row] is get_Item; `items` and `csvs` are maps (CsvMap) taken when read.
    core::ClassBuilder<CsvConfig>(r, "CsvConfig")
        .constructor<std::string, std::optional<std::string>>()
        .property("Count", &CsvConfig::Count)
        .method("GetItem", &CsvConfig::GetItem)
        .method("get_Item", &CsvConfig::GetItem)
        .method("KeyToIndex", &CsvConfig::KeyToIndex)
        .method("FindItem", &CsvConfig::FindItem)
        .method("FindItems", &CsvConfig::FindItems)
        .method("FindItem2keys", &CsvConfig::FindItem2keys)
        .property("datas", &CsvConfig::GetDatas, &CsvConfig::SetDatas)
        .property("keys", +[](CsvConfig& c) { return c.keys; })
        .property("items", +[](CsvConfig& c) {
            // Holds just the rows GetItem has built so far, not the whole table. It is a new map
            // at each read, so entries a script adds to it do not reach the cache.
            auto map = std::make_shared<CsvMap>();
            for (const auto& [row, item] : c.items) map->Set(core::Value(row), core::Value(item));
            return map;
        })
        .staticProperty("csvs", +[] {
            // Each read converts every cached table through ToTable, so its cost grows with all
            // the tables loaded so far.
            auto map = std::make_shared<CsvMap>();
            for (const auto& [key, rows] : CsvConfig::csvs) map->Set(core::Value(key), core::ValueTraits<CsvRows::Table>::to(rows->ToTable()));
            return map;
        });
});

} // namespace hearth::net
