// The utility service's digests and Base64. Texts are hashed and encoded as their UTF-8 bytes (script strings
// already are those bytes); decoded bytes read back as text through ToValidUtf8.
#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/Error.h"
#include "res/util/Util.h"

namespace hearth::res {

namespace {

// The standard alphabet's value of a character, 64 for "=", -1 for anything else.
int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return 64;
    return -1;
}

bool isBase64Space(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Strict standard Base64: white space anywhere is ignored; what remains must be whole groups of four
// characters of the alphabet, with one or two "=" only at the very end (and the bits they leave unused zero).
// Returns false on any other input.
bool decodeBase64(const std::string& text, std::string& out) {
    std::string clean;
    clean.reserve(text.size());
    for (unsigned char c : text)
        if (!isBase64Space(c)) clean += static_cast<char>(c);
    if (clean.size() % 4 != 0) return false;
    out.clear();
    out.reserve(clean.size() / 4 * 3);
    for (std::size_t i = 0; i < clean.size(); i += 4) {
        int v[4];
        for (int k = 0; k < 4; ++k) v[k] = base64Value(static_cast<unsigned char>(clean[i + k]));
        for (int k = 0; k < 4; ++k)
            if (v[k] < 0) return false;
        const bool last = i + 4 == clean.size();
        int pad = 0;
        if (v[3] == 64) pad = v[2] == 64 ? 2 : 1;
        if (v[0] == 64 || v[1] == 64 || (v[2] == 64 && v[3] != 64) || (pad && !last)) return false;
        const std::uint32_t bits = (static_cast<std::uint32_t>(v[0]) << 18) | (static_cast<std::uint32_t>(v[1]) << 12) |
                                   (static_cast<std::uint32_t>(pad == 2 ? 0 : v[2]) << 6) |
                                   static_cast<std::uint32_t>(pad ? 0 : v[3]);
        out += static_cast<char>(bits >> 16);
        if (pad < 2) out += static_cast<char>((bits >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(bits & 0xFF);
    }
    return true;
}

} // namespace

std::string Util::md5file(const std::string& file) {
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) throw core::Error("md5file() fail, error:" + std::string(std::strerror(errno)) + ": " + file);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1;
    char buffer[65536];
    std::size_t n;
    while (ok && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) ok = EVP_DigestUpdate(ctx, buffer, n) == 1;
    const bool readError = std::ferror(f) != 0;
    const int error = errno;
    std::fclose(f);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (ok && !readError) ok = EVP_DigestFinal_ex(ctx, digest, &length) == 1;
    EVP_MD_CTX_free(ctx);
    // A folder opens for reading on Linux but fails on the first read (EISDIR).
    if (readError) throw core::Error("md5file() fail, error:" + std::string(std::strerror(error)) + ": " + file);
    if (!ok) throw core::Error("md5file() fail, error:digest failed: " + file);
    return ToHex(digest, length, false);
}

std::string Util::ToHex(const unsigned char* bytes, std::size_t length, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out(length * 2, '0');
    for (std::size_t i = 0; i < length; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    return out;
}

std::string Util::GetHash(const std::string& input) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha1(), nullptr) != 1)
        throw core::Error("GetHash: digest failed");
    return ToHex(digest, length, true);
}

std::string Util::Base64(const std::string& input) {
    std::string out(4 * ((input.size() + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(input.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string Util::FromBase64(const std::string& input) {
    std::string bytes;
    if (!decodeBase64(input, bytes)) return {};
    return ToValidUtf8(bytes);
}

core::Bytes Util::FromBase64String(const std::string& text) {
    core::Bytes bytes;
    if (!decodeBase64(text, bytes.data))
        throw core::Error("FromBase64String: the input is not a valid Base64 text (length " + std::to_string(text.size()) + ")");
    return bytes;
}

std::string Util::ToValidUtf8(std::string_view bytes) {
    // Fast path: already valid, returned as it is.
    std::string out;
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    bool copying = false;
    while (i < n) {
        const unsigned char c = at(i);
        std::size_t len = 0;
        if (c < 0x80) {
            len = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (i + 1 < n && (at(i + 1) & 0xC0) == 0x80) len = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (i + 2 < n && (at(i + 1) & 0xC0) == 0x80 && (at(i + 2) & 0xC0) == 0x80) {
                const unsigned c1 = at(i + 1);
                // No overlong forms, no UTF-16 surrogates.
                if (!(c == 0xE0 && c1 < 0xA0) && !(c == 0xED && c1 > 0x9F)) len = 3;
            }
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (i + 3 < n && (at(i + 1) & 0xC0) == 0x80 && (at(i + 2) & 0xC0) == 0x80 && (at(i + 3) & 0xC0) == 0x80) {
                const unsigned c1 = at(i + 1);
                if (!(c == 0xF0 && c1 < 0x90) && !(c == 0xF4 && c1 > 0x8F)) len = 4;
            }
        }
        if (len == 0) {
            if (!copying) {
                out.assign(bytes.data(), i);
                copying = true;
            }
            out += "\xEF\xBF\xBD"; // U+FFFD for each byte that starts no valid character
            ++i;
            continue;
        }
        if (copying) out.append(bytes.data() + i, len);
        i += len;
    }
    if (!copying) return std::string(bytes);
    return out;
}

} // namespace hearth::res
