/*
 * Gives scripts a constructor for event parameters and read access to their name and type. The
 * script value's kind picks the variant alternative, and typeName later turns that alternative's
 * index into the type text of the JSON line.
 */
#include "platform/AnalyticsParameter.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::platform {

const char* AnalyticsParameter::typeName() const {
    // The cases follow the order of the alternatives in Value; reordering the variant means
    // reordering these.
    switch (value_.index()) {
    case 0: return "int";
    case 1: return "long";
    case 2: return "double";
    default: return "string";
    }
}

namespace {

core::Value newFromScript(const core::Value* args, std::size_t n) {
    if (n != 2 || !args[0].isText())
        throw core::Error("AnalyticsParameter.New: expected a name and a number, a 64-bit integer or a text");
    // The 64-bit kinds are tested before the general number branch, so they stay integers. An
    // unsigned value above INT64_MAX, such as 2^63, is kept out of the double branch too, where it
    // could lose digits.
    const core::Value& v = args[1];
    AnalyticsParameter::Value value;
    if (v.kind() == core::ValueKind::Int64)
        value = v.asInt64();
    else if (v.kind() == core::ValueKind::UInt64 && v.asUInt64() <= static_cast<std::uint64_t>(INT64_MAX))
        value = static_cast<std::int64_t>(v.asUInt64());
    else if (v.isNumber() && v.kind() != core::ValueKind::UInt64)
        value = v.asNumber();
    else if (v.isText())
        value = v.asText();
    else
        throw core::Error("AnalyticsParameter.New: expected a name and a number, a 64-bit integer or a text");
    return core::ValueTraits<std::shared_ptr<AnalyticsParameter>>::to(
        std::make_shared<AnalyticsParameter>(args[0].asText(), std::move(value)));
}

} // namespace

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<AnalyticsParameter>(r, "AnalyticsParameter")
        .rawConstructor(&newFromScript)
        .property("name", +[](AnalyticsParameter& p) { return p.name(); })
        .property("type", +[](AnalyticsParameter& p) { return std::string(p.typeName()); });
});

} // namespace hearth::platform
