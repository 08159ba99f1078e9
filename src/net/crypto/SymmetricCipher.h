#pragma once
// The symmetric cipher scripts make from a key and an IV: AES in CBC mode with PKCS#7 padding (the one kind
// the session cipher uses), 128, 192 or 256 bits by the key's length. It keeps its key and IV for reading
// back; each Encrypt / Decrypt starts again from the IV.
#include <memory>
#include <string>

#include "core/Object.h"
#include "net/crypto/AesCipher.h"

namespace hearth::net {

class SymmetricCipher : public core::Object {
public:
    // Key of 16, 24 or 32 bytes and IV of 16; otherwise core::Error naming the lengths.
    SymmetricCipher(const std::string& key, const std::string& iv);

    const std::string& key() const { return cipher_->key(); }
    const std::string& iv() const { return cipher_->iv(); }
    int keySize() const { return static_cast<int>(key().size() * 8); }
    static constexpr int kBlockSize = 128;

    std::string Encrypt(const std::string& plain) const { return cipher_->encrypt(plain); }
    // Throws core::Error when the ciphertext is not whole blocks or its padding is wrong.
    std::string Decrypt(const std::string& encrypted) const { return cipher_->decrypt(encrypted); }

private:
    std::unique_ptr<AesCipher> cipher_;
};

} // namespace hearth::net
