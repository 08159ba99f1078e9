/*
 * Reads and writes one table row whose entries each sit in one of four states: no value, text,
 * integer or float. The typed getters convert an entry and write the result back over it, so later
 * calls, GetString and Get included, see the converted value and not the original text. The order
 * of calls therefore matters: on the text "2.5", GetInt alone throws, but after GetFloat has
 * stored 2.5 it rounds to 2. Columns that do not exist give a neutral result, while a column
 * without a value makes the typed getters throw.
 */
#include "net/data/CsvItem.h"

#include <charconv>
#include <cmath>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "res/util/Util.h"

namespace hearth::net {

// to_chars writes no terminating zero, so the string is built from the range up to `end`; 64
// characters hold the shortest form of any float.
std::string CsvItem::FloatText(float f) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
    return std::string(buffer, end);
}

// The names come in the hash map's order, which is not the column order of the table.
std::vector<std::string> CsvItem::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [k, v] : values_) keys.push_back(k);
    return keys;
}

std::string CsvItem::GetString(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    const Entry& e = it->second;
    if (auto* s = std::get_if<std::string>(&e)) return *s;
    if (auto* i = std::get_if<std::int32_t>(&e)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&e)) return FloatText(*f);
    return {};
}

std::int32_t CsvItem::GetInt(const std::string& key) {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    // A reference, so that the assignment below changes the entry in the map itself.
    Entry& e = it->second;
    std::int32_t n;
    if (auto* i = std::get_if<std::int32_t>(&e)) return *i;
    if (auto* s = std::get_if<std::string>(&e)) {
        n = res::Util::ParseInt(*s, ("CsvItem.GetInt('" + key + "')").c_str());
    } else if (auto* f = std::get_if<float>(&e)) {
        // The fraction is lost for good: after 2.5 has become 2 here, GetFloat returns 2 as well.
        n = res::Util::RoundToInt(*f, ("CsvItem.GetInt('" + key + "')").c_str());
    } else {
        throw core::Error("CsvItem.GetInt('" + key + "'): the field holds no value");
    }
    e = n;
    return n;
}

float CsvItem::GetFloat(const std::string& key) {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    Entry& e = it->second;
    float f;
    if (auto* v = std::get_if<float>(&e)) return *v;
    if (auto* s = std::get_if<std::string>(&e)) {
        f = res::Util::ParseFloat(*s, ("CsvItem.GetFloat('" + key + "')").c_str());
    } else if (auto* i = std::get_if<std::int32_t>(&e)) {
        // A float holds every integer exactly only up to 16777216; 16777217 is stored back as
        // 16777216.
        f = static_cast<float>(*i);
    } else {
        throw core::Error("CsvItem.GetFloat('" + key + "'): the field holds no value");
    }
    e = f;
    return f;
}

core::Value CsvItem::Get(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return {};
    const Entry& e = it->second;
    if (auto* s = std::get_if<std::string>(&e)) return core::Value(*s);
    if (auto* i = std::get_if<std::int32_t>(&e)) return core::Value(*i);
    if (auto* f = std::get_if<float>(&e)) return core::Value(*f);
    return {};
}

void CsvItem::SetValue(const std::string& key, const core::Value& value) {
    if (value.isNil()) {
        values_[key] = std::monostate{};
    } else if (value.isText()) {
        values_[key] = value.asText();
    } else if (value.isNumber()) {
        const double d = value.asNumber();
        // 3.0 becomes the integer 3, while 2.5, an integral 3000000000 and NaN (unequal to itself)
        // go to the float branch. The range test must come before the cast, which is undefined for
        // a double outside 32 bits.
        if (d == std::floor(d) && d >= -2147483648.0 && d <= 2147483647.0)
            values_[key] = static_cast<std::int32_t>(d);
        else
            values_[key] = static_cast<float>(d);
    } else {
        throw core::Error(std::string("CsvItem: a value must be a string or a number, got ") + value.kindName());
    }
}

static const core::Registration registration([](core::TypeRegistry& r) {
    // Scripts index an item like a map (item["name"]) through get_Item/set_Item, the names of its indexer.
    core::ClassBuilder<CsvItem>(r, "CsvItem")
        .method("GetString", &CsvItem::GetString)
        .method("GetInt", &CsvItem::GetInt)
        .method("GetFloat", &CsvItem::GetFloat)
        .method("get_Item", &CsvItem::Get)
        .method("set_Item", &CsvItem::SetValue)
        .method("ContainsKey", &CsvItem::ContainsKey)
        .property("Count", &CsvItem::Count)
        .property("Keys", &CsvItem::Keys);
});

} // namespace hearth::net
