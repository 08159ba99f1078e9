#pragma once
// MD5 digests as upper-case hexadecimal text, for scripts (sign strings, cache names).
#include <string>

namespace hearth::net {

class MD5Util {
public:
    // 32 digits of the digest of the UTF-8 bytes.
    static std::string Encrypt32(const std::string& content);
    // The middle 16 digits (digest bytes 4 to 11): digits 9 to 24 of Encrypt32.
    static std::string Encrypt16(const std::string& content);
};

} // namespace hearth::net
