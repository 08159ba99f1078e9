/*
 * Converts between bytes and Base64 text by way of 24-bit groups, three bytes on one side and four
 * 6-bit characters on the other. The decoder makes a single pass, using the number of characters
 * in the current group and the padding seen so far to reject bad structure. It reports failure as
 * an empty optional, which the throwing form turns into an error.
 */
#include "net/crypto/Base64.h"

#include <array>
#include <cstdint>

#include "core/Error.h"

namespace hearth::net {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<std::int8_t, 256> makeTable() {
    std::array<std::int8_t, 256> t{};
    // Zero can't mark a foreign character because it is the value of 'A', so -1 does. '=' is also
    // -1 here, and the decoder tests for it before the lookup.
    for (auto& x : t) x = -1;
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
    return t;
}
constexpr auto kTable = makeTable();

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

std::string Base64::encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The bytes 4D 61 6E make 4D616E, which splits into 19, 22, 5 and 46: "TWFu".
        const std::uint32_t v = (s[i] << 16) | (s[i + 1] << 8) | s[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest) {
        // Missing bytes count as zero bits. A lone 4D gives 19 and 16, then two '=': "TQ==".
        std::uint32_t v = s[i] << 16;
        if (rest == 2) v |= s[i + 1] << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Base64::tryDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    int inGroup = 0;   // characters of the current group of four
    int padding = 0;   // '=' seen; after the first, only '=' and spaces may follow
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            // Padding closes the last group: it may stand only in the group's third or fourth place.
            if (inGroup < 2) return std::nullopt;
            ++padding;
            ++inGroup;
            // Padding shifts in zero bits so that the real bytes keep their places in the group.
            // "TQ==" ends as 4D0000 with padding 2, and only 4D is written.
            group <<= 6;
        } else {
            const int v = kTable[static_cast<unsigned char>(c)];
            // A character after '=' fails even inside the same group, as in "TQ=A".
            if (v < 0 || padding) return std::nullopt;
            group = (group << 6) | static_cast<std::uint32_t>(v);
            ++inGroup;
        }
        if (inGroup == 4) {
            out += static_cast<char>(group >> 16);
            if (padding < 2) out += static_cast<char>((group >> 8) & 0xFF);
            if (padding < 1) out += static_cast<char>(group & 0xFF);
            group = 0;
            inGroup = 0;
            // A later alphabet character now fails because padding is set, and a later '=' because
            // its group is empty; only spaces still pass.
            if (padding) padding = 3; // the string must end here
        }
    }
    // An unfinished group such as "TWF" is refused, not padded by guesswork. Empty text, or spaces
    // alone, decodes to an empty string.
    if (inGroup != 0) return std::nullopt;
    return out;
}

std::string Base64::decode(std::string_view text) {
    auto out = tryDecode(text);
    if (!out)
        throw core::Error("The input is not a valid Base-64 string as it contains a non-base 64 character, more "
                          "than two padding characters, or an illegal character among the padding characters.");
    return *std::move(out);
}

} // namespace hearth::net
