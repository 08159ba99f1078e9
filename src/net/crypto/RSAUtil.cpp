/*
 * Keeps the phone's key pair and the server's public key as texts and turns them into RsaKey
 * objects on demand. An operation first checks that its key text is present, then gets the parsed
 * key through keyFor, then encrypts or decrypts; the string forms put Base64 around that. The
 * phone's pair has to exist, through GetClientPublicKey or ResetClientKey, before the calls that
 * use it, and a server key has to be installed before EncryptByServerPublicKey. The registration
 * at the end maps script calls onto these methods.
 */
#include "net/crypto/RSAUtil.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "net/buffer/ByteArray.h"
#include "net/buffer/Utf8.h"
#include "net/crypto/Base64.h"

namespace hearth::net {

namespace {

// One slot per role, each an XML text with the key parsed from it, so that alternating between the
// phone's and the server's key parses nothing again. The two calls that take a key argument share
// givenKey, so switching between two given keys parses at each switch.
std::optional<std::pair<std::string, RsaKey>> clientPublic, clientPrivate, serverKey, givenKey;

// Searches from the start after each removal, so a match formed by the joined ends goes too.
// `what` must not be empty: find would keep succeeding while nothing is erased.
void eraseAll(std::string& s, std::string_view what) {
    for (std::size_t at; (at = s.find(what)) != std::string::npos;) s.erase(at, what.size());
}

} // namespace

// The whole text is compared, so replacing a key needs no call to drop its slot: the next use sees
// another text and parses. The reference points into the slot and holds until that slot is
// refilled or reset.
const RsaKey& RSAUtil::keyFor(const std::string& xml, std::optional<std::pair<std::string, RsaKey>>& cache) {
    if (!cache || cache->first != xml) {
        // With the slot emptied first, a throw from fromXml leaves it empty and the next call
        // parses again.
        cache.reset();
        cache.emplace(xml, RsaKey::fromXml(xml));
    }
    return cache->second;
}

// Both texts are written from one generated key, so they match. The key object is dropped here and
// parsed back from the XML at first use.
std::pair<std::string, std::string> RSAUtil::GetRSAKey() {
    const RsaKey key = RsaKey::generate(1024);
    return {key.publicXml(), key.privateXml()};
}

std::string RSAUtil::GetClientPublicKey() {
    // One missing half replaces both, since a public and a private part from different pairs would
    // not work together.
    if (_Client.first.empty() || _Client.second.empty()) _Client = GetRSAKey();
    return _Client.first;
}

std::string RSAUtil::GetClientPublicKeyBase64() { return Base64::encode(GetClientPublicKey()); }

// Overwrites the private XML too, so data encrypted under the former public key no longer decrypts
// with the phone's key.
std::string RSAUtil::ResetClientKey() {
    _Client = GetRSAKey();
    return _Client.first;
}

// With a pair from GetRSAKey the modulus is 128 bytes, so at most 128 - 11 = 117 bytes of content
// fit and the result is 128 bytes; longer content throws in RsaKey::encrypt.
std::string RSAUtil::Encrypt(std::string_view contentBytes) {
    if (_Client.first.empty()) throw core::Error("Client Public Key is null");
    return keyFor(_Client.first, clientPublic).encrypt(contentBytes);
}

std::string RSAUtil::Encrypt2String(const std::string& contentStr) { return Base64::encode(Encrypt(contentStr)); }

std::string RSAUtil::Encrypt2String(const std::string& publicKey, const std::string& contentStr) {
    if (publicKey.empty()) throw core::Error("Public Key is null");
    return Base64::encode(keyFor(publicKey, givenKey).encrypt(contentStr));
}

std::string RSAUtil::Decrypt(std::string_view encryptBytes) {
    if (_Client.second.empty()) throw core::Error("Client Private Key is null");
    return keyFor(_Client.second, clientPrivate).decrypt(encryptBytes);
}

std::string RSAUtil::DecryptText(const std::string& encryptStr) {
    return Utf8::sanitize(Decrypt(Base64::decode(encryptStr)));
}

std::string RSAUtil::Decrypt(const std::string& privateKey, const std::string& encryptStr) {
    if (privateKey.empty()) throw core::Error("Private Key is null");
    const std::string cipher = Base64::decode(encryptStr);
    const RsaKey& key = keyFor(privateKey, givenKey);
    return Utf8::sanitize(key.decrypt(cipher));
}

void RSAUtil::SetServerPublicKey(const std::string& publicKey) {
    if (publicKey.empty()) throw core::Error("the param public key can not be null");
    _ServerPublicKey = publicKey;
    // The XML belongs to the former key. Clearing it makes EncryptByServerPublicKey derive it
    // anew, which is also when a malformed key is first reported.
    _ServerPublicKeyXml.clear();
}

// Takes off one outer Base64 layer. What is left must be a key text as SetServerPublicKey takes
// it, whose own Base64 ServerKeyToXml decodes later.
void RSAUtil::SetServerPublicKeyBase64(const std::string& publicKeyBase64) {
    SetServerPublicKey(Base64::decode(publicKeyBase64));
}

std::string RSAUtil::ServerKeyToXml(std::string_view publicKey) {
    try {
        std::string body(publicKey);
        eraseAll(body, "-----BEGIN PUBLIC KEY-----");
        eraseAll(body, "-----END PUBLIC KEY-----");
        eraseAll(body, "\n");
        eraseAll(body, "\r");
        return RsaKey::fromSubjectPublicKeyInfo(Base64::decode(body)).publicXml();
    } catch (const core::Error&) {
        throw core::Error("Unable to load server public key");
    }
}

std::string RSAUtil::EncryptByServerPublicKey(const std::string& content) {
    if (_ServerPublicKey.empty()) throw core::Error("Server Public Key is Null");
    // When the conversion throws, the XML stays empty and the next call tries again.
    if (_ServerPublicKeyXml.empty()) _ServerPublicKeyXml = ServerKeyToXml(_ServerPublicKey);
    return Base64::encode(keyFor(_ServerPublicKeyXml, serverKey).encrypt(content));
}

void RSAUtil::resetForTests() {
    _Client = {};
    _ServerPublicKey.clear();
    _ServerPublicKeyXml.clear();
    clientPublic.reset();
    clientPrivate.reset();
    serverKey.reset();
    givenKey.reset();
}

namespace {

// An absent key becomes an empty string, so the empty-key checks of Encrypt2String, Decrypt and
// SetServerPublicKey answer for both.
std::string orEmpty(const std::optional<std::string>& s) { return s.value_or(""); }

// Encrypt2String and Decrypt choose their form by the number of arguments. With one argument a Lua string
// reaches the byte form of Decrypt, as for every operation that has a byte form and a text form.
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<RSAUtil>(r, "RSAUtil")
        .staticMethod("GetClientPublicKey", &RSAUtil::GetClientPublicKey)
        .staticMethod("GetClientPublicKeyBase64", &RSAUtil::GetClientPublicKeyBase64)
        .staticMethod("ResetClientKey", &RSAUtil::ResetClientKey)
        .staticMethod("Encrypt", +[](ByteSource s) {
            // Zero bytes are a legal plaintext, so nil has to be told apart before the bytes are
            // used.
            if (s.null) throw core::Error("RSAUtil.Encrypt: the data is nil");
            return ByteArray::make(RSAUtil::Encrypt(s.bytes));
        })
        .staticMethod("Encrypt2String", +[](const std::string& content) { return RSAUtil::Encrypt2String(content); })
        .staticMethod("Encrypt2String", +[](std::optional<std::string> key, const std::string& content) {
            return RSAUtil::Encrypt2String(orEmpty(key), content);
        })
        .staticMethod("Decrypt", +[](ByteSource s) {
            if (s.null) throw core::Error("RSAUtil.Decrypt: the data is nil");
            return ByteArray::make(RSAUtil::Decrypt(s.bytes));
        })
        .staticMethod("Decrypt", +[](std::optional<std::string> key, const std::string& base64) {
            return RSAUtil::Decrypt(orEmpty(key), base64);
        })
        .staticMethod("SetServerPublicKey", +[](std::optional<std::string> key) { RSAUtil::SetServerPublicKey(orEmpty(key)); })
        .staticMethod("SetServerPublicKeyBase64", +[](std::optional<std::string> key) {
            RSAUtil::SetServerPublicKeyBase64(orEmpty(key));
        })
        .staticMethod("EncryptByServerPublicKey", &RSAUtil::EncryptByServerPublicKey);
});

} // namespace

} // namespace hearth::net
