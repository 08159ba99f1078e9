/*
 * Keeps two key halves and derives the session key, its IV and a cipher from them on demand.
 * Storing a half clears the derived key and cipher, and the next encryption or decryption joins
 * the halves again and builds a new cipher. The text and Base64 forms are wrappers around the byte
 * forms, which all go through that one cached cipher. The registration at the end exposes part of
 * this to scripts.
 */
#include "net/crypto/AESUtil.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "net/buffer/ByteArray.h"
#include "net/buffer/Utf8.h"
#include "net/crypto/Base64.h"
#include "net/crypto/RSAUtil.h"
#include "res/util/Util.h"

namespace hearth::net {

std::string AESUtil::KeyGenerater(int len) { return res::Util::RandomString(len); }

// Only the phone half is replaced: a server half set earlier stays and is joined to the new one
// until another arrives.
std::string AESUtil::GetFirstHalfkey() {
    _KeyFirstHalf = KeyGenerater(16);
    EmptyKey();
    return _KeyFirstHalf;
}

std::string AESUtil::GetFirstHalfKey2Server() {
    // The new half is in force even when the encryption below fails for want of a server key.
    return RSAUtil::EncryptByServerPublicKey(GetFirstHalfkey());
}

// If decryption yields an empty string, the setter ignores that as well and the current half
// stays.
void AESUtil::SetSecondHalfKey2Client(const std::string& enSecondKey) {
    if (enSecondKey.empty()) return;
    SetSecondHalfKey(RSAUtil::DecryptText(enSecondKey));
}

void AESUtil::SetSecondHalfKey(const std::string& secondKey) {
    if (secondKey.empty()) return;
    _KeySecondHalf = secondKey;
    EmptyKey();
}

// Both caches must go together. The key text is rebuilt only when empty and the cipher only when
// null, so clearing one alone would leave the other on the old halves.
void AESUtil::EmptyKey() {
    _Key.clear();
    _Rm.reset();
}

std::string AESUtil::GetKey() {
    if (_Key.empty()) _Key = _KeyFirstHalf + _KeySecondHalf;
    return _Key;
}

// Looks at the cached key text and doesn't build it, so after a change it gives none until GetKey
// has run.
std::optional<std::string> AESUtil::GetIV() {
    if (_Key.empty()) return std::nullopt;
    const std::size_t n = Utf8::prefixBytes(_Key, 16);
    if (n == Utf8::npos)
        throw core::Error("the AES session key is shorter than 16 characters, so it gives no IV");
    return _Key.substr(0, n);
}

// The reference is good only until the next EmptyKey, which destroys the cipher, so use it at once
// and don't store it.
const AesCipher& AESUtil::GetRijndaelManaged() {
    if (!_Rm) {
        // GetKey must come before GetIV, because it fills the text GetIV reads. With a key that
        // isn't empty, GetIV either returns a value or throws, which is why the dereference below
        // needs no test.
        const std::string key = GetKey();
        if (key.empty()) throw core::Error("no AES session key: neither key half has been set");
        const std::optional<std::string> iv = GetIV();
        // Halves of 16 and 8 ASCII characters give a 24-byte key, hence AES-192, with the first 16
        // as the IV. If the constructor rejects the sizes, the cache stays null, the build isn't
        // counted and the next call tries again.
        _Rm = std::make_unique<AesCipher>(key, *iv);
        ++builds_;
    }
    return *_Rm;
}

std::string AESUtil::Encrypt(std::string_view content) { return GetRijndaelManaged().encrypt(content); }
std::string AESUtil::Encrypt2String(std::string_view content) { return Base64::encode(Encrypt(content)); }
std::string AESUtil::Decrypt(std::string_view encrypted) { return GetRijndaelManaged().decrypt(encrypted); }
std::string AESUtil::Decrypt2String(std::string_view encrypted) { return Utf8::sanitize(Decrypt(encrypted)); }
std::string AESUtil::DecryptBase64(std::string_view base64) { return Decrypt(Base64::decode(base64)); }
std::string AESUtil::Decrypt2StringBase64(std::string_view base64) { return Decrypt2String(Base64::decode(base64)); }

// The build counter isn't reset, so compare it before and after a step.
void AESUtil::resetForTests() {
    _KeyFirstHalf.clear();
    _KeySecondHalf.clear();
    EmptyKey();
}

namespace {

// Only nil is refused here. Empty data passes: it encrypts to one block of padding, while
// decrypting it fails on the cipher's length check.
std::string_view needBytes(const ByteSource& s, const char* op) {
    if (s.null) throw core::Error(std::string("AESUtil.") + op + ": the data is nil");
    return s.bytes;
}

// Scripts pass a Lua string or a byte array and reach the byte forms: Decrypt takes the ciphertext itself.
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<AESUtil>(r, "AESUtil")
        .staticMethod("GetFirstHalfKey2Server", &AESUtil::GetFirstHalfKey2Server)
        .staticMethod("GetFirstHalfkey", &AESUtil::GetFirstHalfkey)
        .staticMethod("SetSecondHalfKey2Client", +[](std::optional<std::string> s) {
            // Nil becomes an empty string, which the setter ignores, so a script passing nil
            // leaves the current half in place.
            AESUtil::SetSecondHalfKey2Client(s.value_or(""));
        })
        .staticMethod("SetSecondHalfKey", +[](std::optional<std::string> s) { AESUtil::SetSecondHalfKey(s.value_or("")); })
        .staticMethod("Encrypt", +[](ByteSource s) { return ByteArray::make(AESUtil::Encrypt(needBytes(s, "Encrypt"))); })
        .staticMethod("Encrypt2String", +[](ByteSource s) { return AESUtil::Encrypt2String(needBytes(s, "Encrypt2String")); })
        .staticMethod("Decrypt", +[](ByteSource s) { return ByteArray::make(AESUtil::Decrypt(needBytes(s, "Decrypt"))); })
        .staticMethod("Decrypt2String", +[](ByteSource s) { return AESUtil::Decrypt2String(needBytes(s, "Decrypt2String")); });
});

} // namespace

} // namespace hearth::net
