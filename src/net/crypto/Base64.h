#pragma once
// Base64 with the standard alphabet and padding, as the session-key exchange carries keys and ciphertexts.
// Decoding is strict about structure (a multiple of four characters, padding only at the end) but, like the
// platform's decoder, skips spaces, tabs and line breaks anywhere.
#include <optional>
#include <string>
#include <string_view>

namespace hearth::net {

class Base64 {
public:
    static std::string encode(std::string_view bytes);
    // Throws core::Error "The input is not a valid Base-64 string ..." on bad input.
    static std::string decode(std::string_view text);
    // The same without throwing: none on bad input.
    static std::optional<std::string> tryDecode(std::string_view text);
};

} // namespace hearth::net
