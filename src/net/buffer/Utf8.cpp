/*
 * Walks text as UTF-8 one sequence at a time. A single decoding step reports either the length of
 * a well-formed sequence or the length of the bad run in its place, and the scan, the repair and
 * the character count all advance by that figure, so they agree on where sequences begin. The step
 * reads the byte at its offset without a bounds check, so callers keep the offset below the text's
 * size.
 */
#include "net/buffer/Utf8.h"

#include <cstdint>

namespace hearth::net {

std::size_t Utf8::sequenceAt(std::string_view text, std::size_t i, std::size_t& bad) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t n = text.size();
    const std::uint8_t b0 = s[i];
    bad = 0;
    if (b0 < 0x80) return 1;
    std::size_t need;
    std::uint8_t lo = 0x80, hi = 0xBF; // the allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0) lo = 0xA0;      // no overlong forms
        else if (b0 == 0xED) hi = 0x9F; // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;      // no overlong forms
        else if (b0 == 0xF4) hi = 0x8F; // nothing above U+10FFFF
    } else {
        // 80 to C1 and F5 to FF can't lead a sequence, so the byte is bad by itself.
        bad = 1;
        return 0;
    }
    // The maximal subpart: the lead byte and as many fitting continuation bytes as follow it.
    std::size_t k = 1;
    for (; k <= need; ++k) {
        if (i + k >= n) break;
        const std::uint8_t b = s[i + k];
        const std::uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (b < l || b > h) break;
    }
    if (k == need + 1) return need + 1;
    // At least 1 here, so a caller that skips by it moves on. For E2 82 41 the loop stops at k =
    // 2, and 41 is left to be read as its own character.
    bad = k;
    return 0;
}

std::size_t Utf8::firstInvalid(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) { // most game text is ASCII
            ++i;
            continue;
        }
        std::size_t bad;
        const std::size_t len = sequenceAt(text, i, bad);
        if (len == 0) return i;
        i += len;
    }
    return npos;
}

std::string Utf8::sanitize(std::string_view bytes) {
    std::size_t first = firstInvalid(bytes);
    if (first == npos) return std::string(bytes);
    // The valid prefix is copied whole, and the repair starts at the first bad byte.
    std::string out(bytes.substr(0, first));
    out.reserve(bytes.size() + 8);
    for (std::size_t i = first; i < bytes.size();) {
        std::size_t bad;
        const std::size_t len = sequenceAt(bytes, i, bad);
        if (len) {
            out.append(bytes.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            i += bad;
        }
    }
    return out;
}

std::size_t Utf8::prefixBytes(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t c = 0; c < count; ++c) {
        // Tested before each character, so text of exactly `count` characters gives its full size,
        // and a count of 0 gives 0 even for empty text.
        if (i >= text.size()) return npos;
        std::size_t bad;
        const std::size_t len = sequenceAt(text, i, bad);
        i += len ? len : bad;
    }
    return i;
}

} // namespace hearth::net
