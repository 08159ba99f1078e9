/*
 * Runs AES-CBC through two OpenSSL contexts, one for each direction, which the constructor keys
 * and the destructor frees. Each message resets its context to the stored IV, feeds the data
 * through in one update and lets the final call add or remove the padding. The message methods are
 * const yet change these contexts, so two threads must not use one object at the same time.
 */
#include "net/crypto/AesCipher.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <climits>

#include "core/Error.h"

namespace hearth::net {

namespace {

// Fetched once: handing EVP_aes_256_cbc() to every init makes OpenSSL 3 look the algorithm up each time.
const EVP_CIPHER* fetched(std::size_t keyBytes) {
    // All three sizes are fetched on the first call, whichever is asked for, and are kept until
    // the process ends. The contexts use them, so they must not be freed.
    static EVP_CIPHER* aes128 = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    static EVP_CIPHER* aes192 = EVP_CIPHER_fetch(nullptr, "AES-192-CBC", nullptr);
    static EVP_CIPHER* aes256 = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    // Any size other than 16 or 24 falls through to AES-256, so the constructor checks the key
    // length before calling this.
    const EVP_CIPHER* c = keyBytes == 16 ? aes128 : keyBytes == 24 ? aes192 : aes256;
    if (!c) throw core::Error("AES-CBC is not available from the crypto library");
    return c;
}

const unsigned char* u8(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

} // namespace

AesCipher::AesCipher(std::string_view key, std::string_view iv) : key_(key), iv_(iv) {
    if (key.size() != 16 && key.size() != 24 && key.size() != 32)
        throw core::Error("Specified key is not a valid size for this algorithm (" + std::to_string(key.size()) +
                          " bytes; AES takes 16, 24 or 32)");
    if (iv.size() != 16)
        throw core::Error("Specified initialization vector (IV) does not match the block size for this algorithm (" +
                          std::to_string(iv.size()) + " bytes; 16 needed)");
    const EVP_CIPHER* c = fetched(key.size());
    enc_ = EVP_CIPHER_CTX_new();
    dec_ = EVP_CIPHER_CTX_new();
    if (!enc_ || !dec_ || EVP_EncryptInit_ex2(enc_, c, u8(key_), u8(iv_), nullptr) != 1 ||
        EVP_DecryptInit_ex2(dec_, c, u8(key_), u8(iv_), nullptr) != 1) {
        // The destructor doesn't run when a constructor throws, so both contexts are released
        // here. Freeing a null one does nothing.
        EVP_CIPHER_CTX_free(enc_);
        EVP_CIPHER_CTX_free(dec_);
        // OpenSSL's error queue belongs to the thread, and entries left in it could be taken for
        // the failure of a later, unrelated call.
        ERR_clear_error();
        throw core::Error("AES cipher set-up failed");
    }
}

AesCipher::~AesCipher() {
    EVP_CIPHER_CTX_free(enc_);
    EVP_CIPHER_CTX_free(dec_);
}

std::size_t AesCipher::encryptInto(std::string_view plain, unsigned char* out) const {
    // OpenSSL takes the length as an int. The margin of 32 keeps the padded total within int too.
    if (plain.size() > static_cast<std::size_t>(INT_MAX - 32)) throw core::Error("AES: message too long");
    int n = 0, tail = 0;
    // Resetting only the IV keeps the key schedule: every message starts again from the session IV.
    if (EVP_EncryptInit_ex2(enc_, nullptr, nullptr, u8(iv_), nullptr) != 1 ||
        EVP_EncryptUpdate(enc_, out, &n, u8(plain), static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(enc_, out + n, &tail) != 1)
        ERR_clear_error(), throw core::Error("AES encryption failed");
    // The update writes whole blocks and the final call writes the padded last one: 20 bytes give
    // n = 16 and tail = 16.
    return static_cast<std::size_t>(n + tail);
}

std::string AesCipher::encrypt(std::string_view plain) const {
    std::string out;
    // Padding is always added, so a full last block gains another: 15 bytes become 16, but 16
    // become 32.
    out.resize((plain.size() / 16 + 1) * 16);
    const std::size_t n = encryptInto(plain, reinterpret_cast<unsigned char*>(out.data()));
    out.resize(n);
    return out;
}

std::string AesCipher::decrypt(std::string_view cipher) const {
    if (cipher.empty() || cipher.size() % 16 != 0)
        throw core::Error("Length of the data to decrypt is invalid (" + std::to_string(cipher.size()) +
                          " bytes; a positive multiple of 16 needed)");
    if (cipher.size() > static_cast<std::size_t>(INT_MAX - 32)) throw core::Error("AES: message too long");
    std::string out;
    // Padding takes 1 to 16 bytes off, so the plaintext is shorter than the ciphertext and is
    // trimmed to size at the end.
    out.resize(cipher.size());
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int n = 0, tail = 0;
    // This reset also discards what a failed message left in the context, so the next one starts
    // afresh.
    if (EVP_DecryptInit_ex2(dec_, nullptr, nullptr, u8(iv_), nullptr) != 1 ||
        EVP_DecryptUpdate(dec_, o, &n, u8(cipher), static_cast<int>(cipher.size())) != 1)
        ERR_clear_error(), throw core::Error("AES decryption failed");
    // The update holds back the last block, since only this call can check its padding and strip
    // it.
    if (EVP_DecryptFinal_ex(dec_, o + n, &tail) != 1) {
        ERR_clear_error();
        throw core::Error("Padding is invalid and cannot be removed.");
    }
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

} // namespace hearth::net
