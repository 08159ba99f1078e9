#pragma once
// The RSA side of the session-key exchange: the phone's own 1024-bit key pair (kept as XML texts), and the
// server's public key as installed (PEM or bare Base64 of a DER SubjectPublicKeyInfo) with its XML form,
// computed once per installed key. The phone half of the session key travels under the server's key; the
// server half comes back under the phone's key.
//
// Static state, used from the main thread only.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "net/crypto/RsaKey.h"

namespace hearth::net {

class RSAUtil {
public:
    static inline std::pair<std::string, std::string> _Client; // public XML, private XML
    static inline std::string _ServerPublicKey;
    static inline std::string _ServerPublicKeyXml;

    // A new pair: Key = public XML, Value = private XML.
    static std::pair<std::string, std::string> GetRSAKey();
    // The phone's public XML, making the pair first when either part is missing.
    static std::string GetClientPublicKey();
    static std::string GetClientPublicKeyBase64();
    // Always a new pair; returns its public XML.
    static std::string ResetClientKey();

    // With the phone's own public key; "Client Public Key is null" before a pair exists.
    static std::string Encrypt(std::string_view contentBytes);
    static std::string Encrypt2String(const std::string& contentStr);
    // With the given XML public key; "Public Key is null" for an empty key.
    static std::string Encrypt2String(const std::string& publicKey, const std::string& contentStr);
    // With the phone's private key; "Client Private Key is null" when there is none.
    static std::string Decrypt(std::string_view encryptBytes);
    // Base64 ciphertext to UTF-8 text, with the phone's private key.
    static std::string DecryptText(const std::string& encryptStr);
    // Base64 ciphertext to text with the given XML private key; "Private Key is null" for an empty key.
    static std::string Decrypt(const std::string& privateKey, const std::string& encryptStr);

    // "the param public key can not be null" for an empty key.
    static void SetServerPublicKey(const std::string& publicKey);
    static void SetServerPublicKeyBase64(const std::string& publicKeyBase64);
    // Base64 of the UTF-8 bytes of `content` encrypted with the server's public key.
    static std::string EncryptByServerPublicKey(const std::string& content);

    // The XML form of a server key as installed: PEM armour lines and line breaks removed, Base64-decoded,
    // read as a SubjectPublicKeyInfo. Any failure is "Unable to load server public key".
    static std::string ServerKeyToXml(std::string_view publicKey);

    static void resetForTests();

private:
    // The key parsed from an XML text, reused while the same text is asked for.
    static const RsaKey& keyFor(const std::string& xml, std::optional<std::pair<std::string, RsaKey>>& cache);
};

} // namespace hearth::net
