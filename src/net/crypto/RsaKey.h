#pragma once
// An RSA key as the session-key exchange carries it: generated on the phone, written and read in the XML
// `RSAKeyValue` form (Modulus, Exponent, then P, Q, DP, DQ, InverseQ, D for a private key; each the Base64 of
// the unsigned big-endian integer), or read from a DER SubjectPublicKeyInfo. Encryption and decryption use
// PKCS#1 v1.5 padding.
#include <memory>
#include <string>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

namespace hearth::net {

class RsaKey {
public:
    static RsaKey generate(int bits = 1024);
    // Throws core::Error when the text is not an RSAKeyValue with the elements a key needs.
    static RsaKey fromXml(std::string_view xml);
    // A DER SubjectPublicKeyInfo holding an RSA key, nothing after it; throws core::Error otherwise.
    static RsaKey fromSubjectPublicKeyInfo(std::string_view der);

    bool hasPrivate() const { return private_; }
    int modulusBytes() const;
    // One line, no whitespace, no declaration. Private parts are padded to the platform's fixed sizes
    // (D to the modulus length, the rest to half of it).
    std::string publicXml() const;
    std::string privateXml() const;

    // At most modulusBytes() - 11 bytes of plaintext.
    std::string encrypt(std::string_view plain) const;
    // Needs the private part; throws core::Error when the ciphertext does not decrypt under the key.
    std::string decrypt(std::string_view cipher) const;

    EVP_PKEY* pkey() const { return key_.get(); }

private:
    struct Free {
        void operator()(EVP_PKEY* k) const;
    };
    RsaKey(EVP_PKEY* key, bool hasPrivate) : key_(key, Free{}), private_(hasPrivate) {}
    std::string xml(bool withPrivate) const;

    std::shared_ptr<EVP_PKEY> key_;
    bool private_ = false;
};

} // namespace hearth::net
