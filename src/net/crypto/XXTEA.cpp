/*
 * Packs bytes into 32-bit words, mixes the words in place under a four-word key and unpacks them
 * again. The byte-string Encrypt adds a length word before mixing, and Decrypt uses it to cut off
 * the zero fill. The word-level Decrypt undoes Encrypt by running the same rounds backwards, so a
 * change to one needs its mirror in the other.
 */
#include "net/crypto/XXTEA.h"

#include "core/Error.h"

namespace hearth::net {

namespace {

constexpr std::uint32_t kDelta = 0x9E3779B9u;

// The effective key: words 0 to 3, zero where the key is shorter.
struct Key {
    std::uint32_t w[4] = {0, 0, 0, 0};
    explicit Key(const std::vector<std::uint32_t>& k) {
        for (std::size_t i = 0; i < 4 && i < k.size(); ++i) w[i] = k[i];
    }
};

// What is added to word p, from its left neighbour z and right neighbour y. The key word is (p &
// 3) ^ e, so e changes which one a position gets: p = 5 with e = 3 gives 1 ^ 3 = 2.
inline std::uint32_t mx(std::uint32_t sum, std::uint32_t y, std::uint32_t z, std::size_t p, std::uint32_t e, const Key& k) {
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k.w[(p & 3) ^ e] ^ z));
}

} // namespace

std::vector<std::uint32_t>& XXTEA::Encrypt(std::vector<std::uint32_t>& v, const std::vector<std::uint32_t>& k) {
    const std::size_t n = v.size();
    if (n < 2) return v;
    const Key key(k);
    std::uint32_t z = v[n - 1], y, sum = 0;
    // Short data gets more rounds: 6 + 26 = 32 for two words, 11 for ten, and 6 from 53 words up.
    for (std::size_t q = 6 + 52 / n; q > 0; --q) {
        sum += kDelta;
        const std::uint32_t e = (sum >> 2) & 3;
        std::size_t p = 0;
        for (; p < n - 1; ++p) {
            y = v[p + 1];
            // z becomes the new value, so the next word is mixed with an already changed left
            // neighbour.
            z = v[p] += mx(sum, y, z, p, e, key);
        }
        // The last word's right neighbour wraps round to word 0, already changed in this round; p
        // is n - 1 after the loop.
        y = v[0];
        z = v[n - 1] += mx(sum, y, z, p, e, key);
    }
    return v;
}

std::vector<std::uint32_t>& XXTEA::Decrypt(std::vector<std::uint32_t>& v, const std::vector<std::uint32_t>& k) {
    const std::size_t n = v.size();
    if (n < 2) return v;
    const Key key(k);
    const std::size_t rounds = 6 + 52 / n;
    // The sum Encrypt ended with, modulo 2^32; it counts down from there.
    std::uint32_t z, y = v[0], sum = static_cast<std::uint32_t>(rounds * kDelta);
    for (std::size_t q = rounds; q > 0; --q) {
        const std::uint32_t e = (sum >> 2) & 3;
        std::size_t p = n - 1;
        // From last to first, so that each word meets the neighbours it had in Encrypt: the left
        // one still encrypted, the right one already restored.
        for (; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= mx(sum, y, z, p, e, key);
        }
        z = v[n - 1];
        y = v[0] -= mx(sum, y, z, p, e, key);
        sum -= kDelta;
    }
    return v;
}

std::vector<std::uint32_t> XXTEA::ToUInt32Array(std::string_view Data, bool IncludeLength) {
    // Rounds up: 5 bytes make 2 words, or 3 with the length.
    const std::size_t words = (Data.size() + 3) / 4;
    std::vector<std::uint32_t> out(IncludeLength ? words + 1 : words, 0);
    for (std::size_t i = 0; i < Data.size(); ++i)
        out[i >> 2] |= static_cast<std::uint32_t>(static_cast<unsigned char>(Data[i])) << ((i & 3) * 8);
    if (IncludeLength) out[words] = static_cast<std::uint32_t>(Data.size());
    return out;
}

std::string XXTEA::ToByteArray(const std::vector<std::uint32_t>& Data, bool IncludeLength) {
    std::size_t n = Data.size() * 4;
    if (IncludeLength) {
        if (Data.empty()) throw core::Error("XXTEA: no length word");
        const std::uint32_t length = Data.back();
        // Checked before the copy, so the loop below cannot read past Data.
        if (length > n) throw core::Error("XXTEA: the length word (" + std::to_string(length) + ") exceeds the " +
                                          std::to_string(n) + " decrypted bytes");
        n = length;
    }
    std::string out(n, '\0');
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(Data[i >> 2] >> ((i & 3) * 8));
    return out;
}

std::string XXTEA::Encrypt(std::string_view Data, std::string_view Key) {
    if (Data.empty()) return std::string(Data);
    // The length word gives even one byte of data the two words that the cipher needs; it comes
    // out as 8 bytes.
    std::vector<std::uint32_t> v = ToUInt32Array(Data, true);
    Encrypt(v, ToUInt32Array(Key, false));
    return ToByteArray(v, false);
}

std::string XXTEA::Decrypt(std::string_view Data, std::string_view Key) {
    if (Data.empty()) return std::string(Data);
    std::vector<std::uint32_t> v = ToUInt32Array(Data, false);
    Decrypt(v, ToUInt32Array(Key, false));
    return ToByteArray(v, true);
}

} // namespace hearth::net
