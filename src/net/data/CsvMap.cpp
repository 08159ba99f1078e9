/*
 * Keeps each entry under a text form of its key, with the original key beside the value, so that
 * lookups by number and by name go through one ordered map and Keys still returns the keys as they
 * were set.
 */
#include "net/data/CsvMap.h"

#include <cmath>

#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::net {

std::string CsvMap::keyText(const core::Value& key) {
    if (key.isText()) return key.asText();
    if (key.isNumber()) {
        const double d = key.asNumber();
        // 7.0 becomes "7", so the number 7 and the text "7" reach the same entry.
        if (d == std::floor(d) && std::fabs(d) < 9.0e15) return std::to_string(static_cast<long long>(d));
        return std::to_string(d);
    }
    throw core::Error(std::string("CsvMap: a key is a row number or a name, not ") + key.kindName());
}

void CsvMap::Set(const core::Value& key, core::Value value) { entries_[keyText(key)] = Entry{key, std::move(value)}; }

core::Value CsvMap::Get(const core::Value& key) const {
    auto it = entries_.find(keyText(key));
    return it == entries_.end() ? core::Value() : it->second.value;
}

core::Values CsvMap::Keys() const {
    core::Values keys;
    keys.reserve(entries_.size());
    // Entries come in text order: row 10 stands before row 2.
    for (const auto& [text, e] : entries_) keys.push_back(e.key);
    return keys;
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<CsvMap>(r, "CsvMap")
        .method("get_Item", &CsvMap::Get)
        .method("ContainsKey", &CsvMap::ContainsKey)
        .property("Count", &CsvMap::Count)
        .property("Keys", &CsvMap::Keys)
        .reflectionOnly();
});

} // namespace hearth::net
