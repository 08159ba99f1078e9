#pragma once
// One AES-CBC/PKCS#7 cipher with a fixed key and IV: the session cipher that AESUtil caches. Each message is
// encrypted or decrypted on its own from the same IV. The key schedule is computed once, when the cipher is
// made; per message only the IV is reset, and the algorithm is fetched from the provider once per process.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace hearth::net {

class AesCipher {
public:
    // Key of 16, 24 or 32 bytes, IV of 16; otherwise core::Error with the reason.
    AesCipher(std::string_view key, std::string_view iv);
    ~AesCipher();
    AesCipher(const AesCipher&) = delete;
    AesCipher& operator=(const AesCipher&) = delete;

    // Ciphertext of 16 × (n / 16 + 1) bytes.
    std::string encrypt(std::string_view plain) const;
    // Into a caller's buffer of at least plain.size() + 16 bytes; returns the ciphertext length.
    std::size_t encryptInto(std::string_view plain, unsigned char* out) const;
    // Throws core::Error when the length is not a positive multiple of 16 or the padding is wrong.
    std::string decrypt(std::string_view cipher) const;

    const std::string& key() const { return key_; }
    const std::string& iv() const { return iv_; }

private:
    std::string key_, iv_;
    EVP_CIPHER_CTX* enc_ = nullptr;
    EVP_CIPHER_CTX* dec_ = nullptr;
};

} // namespace hearth::net
