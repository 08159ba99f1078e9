/*
 * Holds the parts shared by the hosts: turning result kinds into names and back, and checking a
 * call's arguments against a short type string. A mismatch is reported with the wanted and the
 * given types side by side.
 */
#include "engine/platform/HostActivity.h"

#include <limits>

#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::engine {

namespace {

// A double holds both 32-bit limits exactly, so the comparison loses nothing at the edges.
bool isInt32(const core::Value& v) {
    if (!v.isInteger()) return false;
    const double d = v.asNumber();
    return d >= std::numeric_limits<std::int32_t>::min() && d <= std::numeric_limits<std::int32_t>::max();
}

const char* typeName(const core::Value& v) {
    // Tested ahead of the general number case, so that a value is called "int" only when it fits
    // 32 bits.
    if (isInt32(v)) return "int";
    if (v.isString()) return "text";
    if (v.isNumber()) return "number";
    if (v.isBool()) return "flag";
    if (v.isNil()) return "nil";
    return "value";
}

} // namespace

const char* HostActivity::resultName(Result result) {
    switch (result) {
    case Result::None: return "none";
    case Result::Text: return "text";
    case Result::Flag: return "flag";
    }
    return "none";
}

// Compares with resultName, so the two directions cannot drift apart; out is left alone when
// nothing matches.
bool HostActivity::parseResult(std::string_view name, Result& out) {
    for (Result r : {Result::None, Result::Text, Result::Flag}) {
        if (name == resultName(r)) {
            out = r;
            return true;
        }
    }
    return false;
}

std::string HostActivity::signature(const core::Values& args) {
    std::string s = "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) s += ", ";
        s += typeName(args[i]);
    }
    return s + ")";
}

void HostActivity::expectArguments(const std::string& method, const core::Values& args, std::string_view expected) {
    // The count is compared first, which keeps expected[i] within bounds. For "it", a lone 5
    // raises "takes (int, text), got (int)".
    bool ok = args.size() == expected.size();
    for (std::size_t i = 0; ok && i < args.size(); ++i)
        ok = expected[i] == 'i' ? isInt32(args[i]) : args[i].isString();
    if (ok) return;
    std::string want = "(";
    for (std::size_t i = 0; i < expected.size(); ++i) want += std::string(i ? ", " : "") + (expected[i] == 'i' ? "int" : "text");
    want += ")";
    throw core::Error("host method " + method + " takes " + want + ", got " + signature(args));
}

// The host object crosses into scripts (CallAndroid.GetAndroidJavaObject) as an opaque handle.
static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<HostActivity>(r, "HostActivity", "Engine")
        .method("kind", +[](HostActivity& a) { return a.kind(); });
});

} // namespace hearth::engine
