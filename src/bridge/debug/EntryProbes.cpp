#include "bridge/debug/EntryProbes.h"

#include <cctype>

namespace hearth::bridge::debug {

namespace {

bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// At s[i] == '[': the level of a long bracket "[==[" (its '=' count), or -1 when it is not one.
int longBracket(std::string_view s, std::size_t i) {
    std::size_t j = i + 1;
    while (j < s.size() && s[j] == '=') ++j;
    return j < s.size() && s[j] == '[' ? static_cast<int>(j - i - 1) : -1;
}

// The index just past the long bracket that opens at i with `level`.
std::size_t skipLong(std::string_view s, std::size_t i, int level) {
    const std::string close = "]" + std::string(static_cast<std::size_t>(level), '=') + "]";
    const std::size_t end = s.find(close, i + static_cast<std::size_t>(level) + 2);
    return end == std::string_view::npos ? s.size() : end + close.size();
}

// Skips a comment or string starting at i; returns i when there is none.
std::size_t skipNonCode(std::string_view s, std::size_t i) {
    if (s.compare(i, 2, "--") == 0) {
        if (i + 2 < s.size() && s[i + 2] == '[') {
            const int level = longBracket(s, i + 2);
            if (level >= 0) return skipLong(s, i + 2, level);
        }
        const std::size_t nl = s.find('\n', i);
        return nl == std::string_view::npos ? s.size() : nl;
    }
    if (s[i] == '[') {
        const int level = longBracket(s, i);
        return level >= 0 ? skipLong(s, i, level) : i;
    }
    if (s[i] == '"' || s[i] == '\'') {
        const char quote = s[i];
        std::size_t j = i + 1;
        while (j < s.size() && s[j] != quote && s[j] != '\n') j += s[j] == '\\' ? 2 : 1;
        return std::min(j + 1, s.size());
    }
    return i;
}

} // namespace

std::optional<std::string> EntryProbes::add(std::string_view s, int chunkId, int* functionCount) {
    if (!s.empty() && s[0] == '\033') return std::nullopt; // bytecode
    const std::string name = kName, id = std::to_string(chunkId);
    // "if P[n] then P(ID, n) end;": unarmed, a read of a constant slot of an upvalue's table.
    const auto probe = [&](int n) {
        const std::string number = std::to_string(n);
        return "if " + name + "[" + number + "] then " + name + "(" + id + ", " + number + ") end;";
    };
    std::string out = "local " + name + " = " + kTableName + "[" + id + "]; " + probe(0) + " ";
    int functions = 0;
    auto copy = [&](std::string_view part) { out.append(part); };
    out.reserve(s.size() + s.size() / 8 + 64);
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t past = skipNonCode(s, i);
        if (past != i) {
            copy(s.substr(i, past - i));
            i = past;
            continue;
        }
        if (!wordChar(s[i])) {
            copy(s.substr(i++, 1));
            continue;
        }
        std::size_t j = i;
        while (j < s.size() && wordChar(s[j])) ++j;
        const std::string_view word = s.substr(i, j - i);
        out.append(word);
        i = j;
        if (word != "function") continue;
        const int number = ++functions;
        // The name (a.b:c) and the parameter list: names, commas and "...", with comments between.
        while (i < s.size() && s[i] != '(') {
            const std::size_t skipped = skipNonCode(s, i);
            copy(s.substr(i, (skipped != i ? skipped : i + 1) - i));
            i = skipped != i ? skipped : i + 1;
        }
        while (i < s.size() && s[i] != ')') {
            const std::size_t skipped = skipNonCode(s, i);
            copy(s.substr(i, (skipped != i ? skipped : i + 1) - i));
            i = skipped != i ? skipped : i + 1;
        }
        if (i < s.size()) {
            out += ") ";
            out += probe(number);
            ++i;
        }
    }
    if (functionCount != nullptr) *functionCount = functions;
    return out;
}

} // namespace hearth::bridge::debug
