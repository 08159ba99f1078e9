#pragma once
// One named parameter of an analytics event: a 32-bit or 64-bit integer, a double or a text. Scripts make them
// with AnalyticsParameter.New(name, value): a script number gives a double, a 64-bit integer value a 64-bit
// integer, a string a text. The 32-bit kind is for the shell's own code.
#include <cstdint>
#include <string>
#include <variant>

#include "core/Object.h"

namespace hearth::platform {

class AnalyticsParameter : public core::Object {
public:
    using Value = std::variant<std::int32_t, std::int64_t, double, std::string>;

    AnalyticsParameter(std::string name, Value value) : name_(std::move(name)), value_(std::move(value)) {}
    // A copy is a new object with the same name and value (events keep copies of the script's parameters).
    AnalyticsParameter(const AnalyticsParameter& other) : core::Object(), name_(other.name_), value_(other.value_) {}
    AnalyticsParameter& operator=(const AnalyticsParameter& other) {
        name_ = other.name_;
        value_ = other.value_;
        return *this;
    }

    const std::string& name() const { return name_; }
    const Value& value() const { return value_; }
    // "int", "long", "double" or "string".
    const char* typeName() const;

private:
    std::string name_;
    Value value_;
};

} // namespace hearth::platform
