#pragma once
// A map of a configuration table as scripts read it: the items a table made so far (by row number) or the
// parsed tables of the process (by bundle + "." + table name). A snapshot, taken when scripts ask for it;
// indexed like a map (map[key]), with Count, Keys and ContainsKey.
#include <map>
#include <string>

#include "core/Object.h"
#include "core/Value.h"

namespace hearth::net {

class CsvMap : public core::Object {
public:
    void Set(const core::Value& key, core::Value value);
    // The value under `key` (a row number or a name); nil when there is none.
    core::Value Get(const core::Value& key) const;
    bool ContainsKey(const core::Value& key) const { return entries_.count(keyText(key)) != 0; }
    int Count() const { return static_cast<int>(entries_.size()); }
    core::Values Keys() const;

private:
    struct Entry {
        core::Value key, value;
    };
    // Row numbers and names share one ordering: a number is kept by its decimal text.
    static std::string keyText(const core::Value& key);
    std::map<std::string, Entry> entries_;
};

} // namespace hearth::net
