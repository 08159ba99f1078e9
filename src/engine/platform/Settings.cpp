/*
 * Keeps settings in three maps (file, environment, overrides) and answers typed reads from the
 * first one that has the key. The writers build their data, then take the lock exclusively to put
 * it in place; readers share the lock and go through lookup. Values keep the type they arrived
 * with, which is text for the environment and the command line, and each typed getter converts on
 * reading. A value that does not convert is therefore reported when it is read, not when it is
 * stored.
 */
#include "engine/platform/Settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <sstream>
#include <variant>

#include <nlohmann/json.hpp>

#include "core/Error.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace hearth::engine {

namespace {

using Entry = std::variant<std::string, std::int64_t, double, bool>;
using Layer = std::map<std::string, Entry, std::less<>>;

// The mutex guards all three layers: readers hold it shared, writers exclusively.
struct State {
    std::shared_mutex mutex;
    Layer file;
    Layer environment; // keyed by the variable's name, prefix included
    Layer overrides;
};

// Built on first use, which C++ makes thread-safe, so it also works for calls made during static
// initialisation.
State& state() {
    static State s;
    return s;
}

// The caller must hold the mutex and keep holding it while using the result, which points into a
// map that a writer may replace. Null means no layer has the key.
const Entry* lookup(State& s, std::string_view key) {
    if (auto it = s.overrides.find(key); it != s.overrides.end()) return &it->second;
    // The variable's name is worked out from the key, so "a.b" and "a-b" both read HEARTH_A_B.
    if (auto it = s.environment.find(Settings::environmentName(key)); it != s.environment.end()) return &it->second;
    if (auto it = s.file.find(key); it != s.file.end()) return &it->second;
    return nullptr;
}

// The reverse search's base() is the position just past the last non-space character. For blank
// text b is the end and e the beginning, so the test gives an empty string. The unsigned char
// parameter matters: isspace is undefined for negative values.
std::string trim(std::string_view s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    auto b = std::find_if(s.begin(), s.end(), notSpace);
    auto e = std::find_if(s.rbegin(), s.rend(), notSpace).base();
    return b < e ? std::string(b, e) : std::string();
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string shortest(double d) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, end);
}

// Succeeds only when the number uses up the whole text: "12px" stops at 'p' and gives nullopt, as
// do empty text and a value out of T's range. Callers trim first, since from_chars does not skip
// spaces.
template <class T> std::optional<T> parseWhole(const std::string& text) {
    T out{};
    const char* b = text.data();
    const char* e = b + text.size();
    if (b != e && *b == '+') ++b; // "+5" is as good as "5" on a command line
    auto [end, ec] = std::from_chars(b, e, out);
    if (ec != std::errc() || end != e || b == e) return std::nullopt;
    return out;
}

// Being noreturn, it can end the typed getters without a return statement after it.
[[noreturn]] void wrongType(std::string_view key, const char* type) {
    // The value itself may be a secret: the message names the key and the type only.
    throw core::Error("setting '" + std::string(key) + "' is not " + type);
}

// Line and column (both from 1) of a byte position (from 1) in the text.
std::pair<std::size_t, std::size_t> position(std::string_view text, std::size_t byte) {
    std::size_t line = 1, column = 1;
    const std::size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

} // namespace

std::string Settings::environmentName(std::string_view key) {
    std::string name(kEnvironmentPrefix);
    for (unsigned char c : key) name += (c == '.' || c == '-') ? '_' : static_cast<char>(std::toupper(c));
    return name;
}

// Everything is parsed and checked into a local layer, and the shared one is replaced only at the
// end. Any throw before that leaves the old settings whole, and readers never see a half-filled
// layer.
void Settings::load(std::string_view jsonText, std::string_view fileName) {
    const std::string source(fileName);
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(jsonText.begin(), jsonText.end());
    } catch (const nlohmann::json::parse_error& e) {
        // nlohmann's own message quotes the text near the error, which may be a key: only the position goes out.
        auto [line, column] = position(jsonText, e.byte);
        throw core::Error(source + ": not valid JSON (line " + std::to_string(line) + ", column " +
                          std::to_string(column) + ")");
    }
    if (!doc.is_object()) throw core::Error(source + ": settings must be one JSON object of key/value pairs");
    Layer layer;
    for (auto& [key, value] : doc.items()) {
        // The parser stores a non-negative integer as unsigned, so 5 takes the unsigned branch and
        // -5 the signed one. A number above INT64_MAX, such as 9223372036854775808, is kept as its
        // decimal text: getString returns it exactly, while getInt throws because it does not fit.
        if (value.is_string())
            layer.emplace(key, value.get<std::string>());
        else if (value.is_boolean())
            layer.emplace(key, value.get<bool>());
        else if (value.is_number_integer() && !value.is_number_unsigned())
            layer.emplace(key, value.get<std::int64_t>());
        else if (value.is_number_unsigned())
            layer.emplace(key, value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)
                                   ? Entry(static_cast<std::int64_t>(value.get<std::uint64_t>()))
                                   : Entry(std::to_string(value.get<std::uint64_t>())));
        else if (value.is_number_float())
            layer.emplace(key, value.get<double>());
        else
            throw core::Error(source + ": setting '" + key + "' must be a string, a number or a boolean");
    }
    State& s = state();
    std::unique_lock lock(s.mutex);
    s.file = std::move(layer);
}

void Settings::loadFile(const std::string& path) {
    // Binary mode keeps the bytes as they are in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw core::Error(path + ": cannot read the settings file");
    std::ostringstream text;
    text << in.rdbuf();
    load(text.str(), path);
}

void Settings::applyEnvironment() {
    Layer layer;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        if (!entry.starts_with(kEnvironmentPrefix)) continue;
        const auto eq = entry.find('=');
        // Skips an entry with no '=' and one whose name is the bare prefix, such as "HEARTH_=x",
        // which would leave an empty key.
        if (eq == std::string_view::npos || eq == kEnvironmentPrefix.size()) continue;
        // Split at the first '=', so a value may contain more of them. An empty value still counts
        // as set and hides the file's.
        layer.emplace(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
    }
    State& s = state();
    std::unique_lock lock(s.mutex);
    // Replaces the whole snapshot; variables changed afterwards go unseen until the next call.
    s.environment = std::move(layer);
}

void Settings::set(std::string key, std::string value) {
    State& s = state();
    std::unique_lock lock(s.mutex);
    // A repeated key takes the latest value.
    s.overrides.insert_or_assign(std::move(key), std::move(value));
}

void Settings::setFromArgument(std::string_view assignment) {
    const auto eq = assignment.find('=');
    if (eq == std::string_view::npos) throw core::Error("--set needs KEY=VALUE");
    // Only the key is trimmed: "a = b" stores " b" under "a". getString returns that space, while
    // the number and boolean getters trim it away.
    std::string key = trim(assignment.substr(0, eq));
    if (key.empty()) throw core::Error("--set needs a key before '='");
    set(std::move(key), std::string(assignment.substr(eq + 1)));
}

bool Settings::has(std::string_view key) {
    State& s = state();
    std::shared_lock lock(s.mutex);
    return lookup(s, key) != nullptr;
}

// Returns a copy made under the lock, so the result outlives later writes.
std::optional<std::string> Settings::getString(std::string_view key) {
    State& s = state();
    std::shared_lock lock(s.mutex);
    const Entry* e = lookup(s, key);
    if (!e) return std::nullopt;
    if (auto* str = std::get_if<std::string>(e)) return *str;
    if (auto* i = std::get_if<std::int64_t>(e)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(e)) return shortest(*d);
    return std::get<bool>(*e) ? "true" : "false";
}

std::string Settings::getString(std::string_view key, std::string_view defaultValue) {
    auto v = getString(key);
    return v ? std::move(*v) : std::string(defaultValue);
}

std::int64_t Settings::getInt(std::string_view key, std::int64_t defaultValue) {
    State& s = state();
    std::shared_lock lock(s.mutex);
    const Entry* e = lookup(s, key);
    if (!e) return defaultValue;
    if (auto* i = std::get_if<std::int64_t>(e)) return *i;
    if (auto* d = std::get_if<double>(e)) {
        // A whole double counts as an integer: 1e3 reads as 1000, while 2.5 throws. The limit lies
        // just under the int64 maximum of about 9.223e18, so the cast cannot overflow; NaN and
        // infinity fail the test too.
        if (std::trunc(*d) == *d && std::abs(*d) < 9.2e18) return static_cast<std::int64_t>(*d);
        wrongType(key, "an integer");
    }
    if (auto* str = std::get_if<std::string>(e))
        if (auto v = parseWhole<std::int64_t>(trim(*str))) return *v;
    wrongType(key, "an integer");
}

double Settings::getDouble(std::string_view key, double defaultValue) {
    State& s = state();
    std::shared_lock lock(s.mutex);
    const Entry* e = lookup(s, key);
    if (!e) return defaultValue;
    if (auto* i = std::get_if<std::int64_t>(e)) return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(e)) return *d;
    // from_chars also accepts "inf" and "nan", which isfinite turns away.
    if (auto* str = std::get_if<std::string>(e))
        if (auto v = parseWhole<double>(trim(*str)); v && std::isfinite(*v)) return *v;
    wrongType(key, "a number");
}

bool Settings::getBool(std::string_view key, bool defaultValue) {
    State& s = state();
    std::shared_lock lock(s.mutex);
    const Entry* e = lookup(s, key);
    if (!e) return defaultValue;
    if (auto* b = std::get_if<bool>(e)) return *b;
    // Integers other than 0 and 1 fall through to the error, as does any double, even 1.0.
    if (auto* i = std::get_if<std::int64_t>(e); i && (*i == 0 || *i == 1)) return *i == 1;
    if (auto* str = std::get_if<std::string>(e)) {
        const std::string v = lower(trim(*str));
        if (v == "true" || v == "yes" || v == "on" || v == "1") return true;
        if (v == "false" || v == "no" || v == "off" || v == "0") return false;
    }
    wrongType(key, "a boolean");
}

std::vector<std::string> Settings::keys() {
    State& s = state();
    std::shared_lock lock(s.mutex);
    std::set<std::string> all;
    for (auto& [k, v] : s.file) all.insert(k);
    for (auto& [k, v] : s.overrides) all.insert(k);
    // Has to come after the other two layers, because each variable is checked against the keys
    // they listed. With "bundle.public-key" in the file, HEARTH_BUNDLE_PUBLIC_KEY adds nothing;
    // without it, "bundle_public_key" is listed.
    for (auto& [k, v] : s.environment) {
        const std::string bare = lower(k.substr(kEnvironmentPrefix.size()));
        // A variable that overrides a key already listed is not a key of its own.
        const bool listed = std::any_of(all.begin(), all.end(), [&variable = k](const std::string& key) {
            return environmentName(key) == variable;
        });
        if (!listed) all.insert(bare);
    }
    return {all.begin(), all.end()};
}

void Settings::clear() {
    State& s = state();
    std::unique_lock lock(s.mutex);
    s.file.clear();
    s.environment.clear();
    s.overrides.clear();
}

} // namespace hearth::engine
