/*
 * Builds the log text of a host call and hides sensitive parts on two levels. A method in the
 * shared secret set has each of its arguments hidden, while for other methods string arguments
 * pass through redact, which masks JSON members by name. The set is guarded by a mutex, so methods
 * may be added while other threads log. Marking must come before the first call of a method, since
 * a line already built is not changed.
 */
#include "platform/HostCallLog.h"

#include <algorithm>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

namespace hearth::platform {

namespace {

struct Secrets {
    std::mutex mutex;
    std::set<std::string> methods{"consume"};
};
Secrets& secrets() {
    // Allocated once and not deleted, so logging still works while other static objects are being
    // destroyed at exit.
    static Secrets* s = new Secrets;
    return *s;
}

// Masks in place and reports whether anything changed. A secret member is replaced whole, even if
// it is an object or array; null stays, as it reveals nothing.
bool mask(nlohmann::ordered_json& j) {
    bool changed = false;
    if (j.is_object()) {
        for (auto& [key, value] : j.items()) {
            if (HostCallLog::isSecretName(key) && !value.is_null()) {
                value = "***";
                changed = true;
            } else {
                // The |= evaluates its right side even when changed is already true; a
                // short-circuiting || would skip the members after the first hit.
                changed |= mask(value);
            }
        }
    } else if (j.is_array()) {
        for (auto& e : j) changed |= mask(e);
    }
    return changed;
}

} // namespace

void HostCallLog::addSecretMethod(const std::string& method) {
    std::lock_guard lock(secrets().mutex);
    secrets().methods.insert(method);
}

bool HostCallLog::isSecretMethod(const std::string& method) {
    std::lock_guard lock(secrets().mutex);
    return secrets().methods.count(method) != 0;
}

// Matches parts of names, ignoring case: "purchaseToken" becomes "purchasetoken" and contains
// "token".
bool HostCallLog::isSecretName(std::string_view memberName) {
    std::string lower(memberName);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* word : {"token", "receipt", "secret", "key", "signature", "password"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

std::string HostCallLog::redact(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || text[first] != '{') return text;
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return text;
    // With nothing masked the original text is returned, so its spacing survives; a masked text is
    // written out again in compact form.
    if (!mask(j)) return text;
    return j.dump();
}

std::string HostCallLog::line(const std::string& method, const core::Values& args) {
    const bool secret = isSecretMethod(method);
    std::string out = "host call " + method + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        const core::Value& a = args[i];
        // For a secret method with the texts "abc" and "defgh" the list reads <3 characters>, <5
        // characters>. The count is in bytes.
        if (secret) out += a.isText() ? "<" + std::to_string(a.asText().size()) + " characters>" : "<hidden>";
        else if (a.isString()) out += "\"" + redact(a.asText()) + "\"";
        else if (a.isInteger()) out += std::to_string(a.asInt64());
        else if (a.isNumber()) out += nlohmann::ordered_json(a.asNumber()).dump();
        else if (a.isBool()) out += a.asBool() ? "true" : "false";
        else out += "nil";
    }
    return out + ")";
}

} // namespace hearth::platform
