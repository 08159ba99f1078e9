#pragma once
// UTF-8 checks shared by the byte buffer and the session crypto: text written to the wire must be valid UTF-8,
// while text read back from the wire or decrypted turns every bad sequence into U+FFFD instead of failing.
#include <cstddef>
#include <string>
#include <string_view>

namespace hearth::net {

class Utf8 {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    // The offset of the first byte that does not start a well-formed sequence (overlong forms, encoded
    // surrogates and code points above U+10FFFF are ill-formed), or npos when the text is valid.
    static std::size_t firstInvalid(std::string_view text);
    static bool valid(std::string_view text) { return firstInvalid(text) == npos; }

    // The text with each maximal ill-formed subpart replaced by U+FFFD (EF BF BD), the way decoders of the
    // platform read bytes as text.
    static std::string sanitize(std::string_view bytes);

    // The byte length of the first `count` characters, or npos when the text has fewer characters. The text
    // is taken as already sanitised or valid; a stray byte counts as one character.
    static std::size_t prefixBytes(std::string_view text, std::size_t count);

    // The length of the well-formed sequence starting at `i`, or 0 with `bad` set to the length of the
    // maximal ill-formed subpart there.
    static std::size_t sequenceAt(std::string_view text, std::size_t i, std::size_t& bad);
};

} // namespace hearth::net
