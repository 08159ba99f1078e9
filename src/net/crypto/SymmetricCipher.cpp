/*
 * Checks the lengths of a script's key and IV, then leaves the work to an AesCipher that it owns.
 * The registration hands key, IV and results to scripts as core::Bytes, while mode, padding and
 * block size are fixed answers.
 */
#include "net/crypto/SymmetricCipher.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::net {

SymmetricCipher::SymmetricCipher(const std::string& key, const std::string& iv) {
    // Refused before AesCipher is made, so no other size reaches it. Sizes here are in bytes while
    // KeySize and BlockSize are in bits: a 24-byte key reads back as 192, and the 16-byte IV
    // matches the block of 128.
    if ((key.size() != 16 && key.size() != 24 && key.size() != 32) || iv.size() != 16)
        throw core::Error("SymmetricCipher: a key of 16, 24 or 32 bytes and an IV of 16 are needed, not " +
                          std::to_string(key.size()) + " and " + std::to_string(iv.size()));
    cipher_ = std::make_unique<AesCipher>(key, iv);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<SymmetricCipher>(r, "SymmetricCipher")
        .constructor<std::string, std::string>()
        .property("Key", +[](SymmetricCipher& c) { return core::Bytes{c.key()}; })
        .property("IV", +[](SymmetricCipher& c) { return core::Bytes{c.iv()}; })
        .property("KeySize", &SymmetricCipher::keySize)
        .property("BlockSize", +[](SymmetricCipher&) { return SymmetricCipher::kBlockSize; })
        .property("Mode", +[](SymmetricCipher&) { return std::string("CBC"); })
        .property("Padding", +[](SymmetricCipher&) { return std::string("PKCS7"); })
        .method("Encrypt", +[](SymmetricCipher& c, const std::string& plain) { return core::Bytes{c.Encrypt(plain)}; })
        .method("Decrypt", +[](SymmetricCipher& c, const std::string& data) { return core::Bytes{c.Decrypt(data)}; });
});

} // namespace hearth::net
