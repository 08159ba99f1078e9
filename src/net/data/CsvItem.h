#pragma once
// One row of a configuration table as a map from column name to value. A value starts as the field's text
// (or as no value, for a place the quote repair left empty) and is replaced by an integer or a single float
// when a typed getter converts it, so the conversion happens once per item.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/Object.h"
#include "core/Value.h"

namespace hearth::net {

class CsvItem : public core::Object {
public:
    using Entry = std::variant<std::monostate, std::string, std::int32_t, float>;

    // Sets a column's value; a later call for the same column replaces the earlier one.
    void Set(const std::string& key, Entry value) { values_[key] = std::move(value); }
    bool ContainsKey(const std::string& key) const { return values_.count(key) != 0; }
    int Count() const { return static_cast<int>(values_.size()); }
    std::vector<std::string> Keys() const;

    // The stored text, or the text form of a converted value ("7" after GetInt of "007"); the empty text for
    // a column that does not exist or holds no value.
    std::string GetString(const std::string& key) const;
    // 0 for a column that does not exist. Otherwise the value as a 32-bit integer (a text parses as a decimal
    // integer, a float rounds to the nearest, ties to even), stored in place of the text. core::Error (a
    // format error) for a text that is no integer, the empty text included, or a place without a value.
    std::int32_t GetInt(const std::string& key);
    // 0 for a column that does not exist. Otherwise the value as a single float (a text parses as a decimal
    // number with a point as the decimal separator), stored in place of the text; errors as GetInt.
    float GetFloat(const std::string& key);

    // The value as scripts index it: nil, a string, or a number once converted.
    core::Value Get(const std::string& key) const;
    // Assignment from scripts: a string stays a text, an integral number in range becomes an integer, any
    // other number a float, nil a place without a value.
    void SetValue(const std::string& key, const core::Value& value);

    // The text form of a single float: the shortest text that reads back as the same float.
    static std::string FloatText(float f);

private:
    std::unordered_map<std::string, Entry> values_;
};

} // namespace hearth::net
