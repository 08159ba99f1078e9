#pragma once
// The XXTEA block cipher (Corrected Block TEA) with the byte-array wrappers the encrypted file store uses.
//
// Conventions, fixed to the byte so that saved files stay readable: 32-bit words, bytes packed little-endian
// (byte i is bits 8*(i mod 4) of word i/4) with a trailing partial word filled with zeros; the key is packed
// the same way and only its first four words count (a shorter key is extended with zero words); before
// encryption the plaintext's byte length is appended as one more word, and after decryption the last word
// says how many bytes to keep. Delta 0x9E3779B9, 6 + 52/n cycles for n words, e = (sum >> 2) & 3.
//
// Byte arrays are std::string, as script strings and core::Bytes are.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hearth::net {

class XXTEA {
public:
    // Empty data is returned unchanged. Otherwise the data packed with its length word, encrypted under the
    // key packed without one, and every word unpacked: 4 * (ceil(len / 4) + 1) bytes.
    static std::string Encrypt(std::string_view Data, std::string_view Key);
    // Empty data is returned unchanged. Otherwise the data and key packed without length words, decrypted,
    // and as many bytes unpacked as the last word says. core::Error when that count exceeds the decrypted
    // bytes (damaged data or another key).
    static std::string Decrypt(std::string_view Data, std::string_view Key);

    // In place on v; fewer than two words are left unchanged. k needs no particular size (missing words are 0).
    static std::vector<std::uint32_t>& Encrypt(std::vector<std::uint32_t>& v, const std::vector<std::uint32_t>& k);
    static std::vector<std::uint32_t>& Decrypt(std::vector<std::uint32_t>& v, const std::vector<std::uint32_t>& k);

    // ceil(len / 4) words, plus one holding len when IncludeLength.
    static std::vector<std::uint32_t> ToUInt32Array(std::string_view Data, bool IncludeLength);
    // 4 bytes per word; with IncludeLength only as many as the last word says (core::Error when that is more
    // than the words hold).
    static std::string ToByteArray(const std::vector<std::uint32_t>& Data, bool IncludeLength);
};

} // namespace hearth::net
