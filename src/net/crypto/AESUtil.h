#pragma once
// The AES session key of a game session, made of two halves: a random half made on the phone and a half
// supplied by the server. The key is the phone half followed by the server half (16 + 0, 8 or 16 ASCII
// characters: AES-128, -192 or -256), the IV the first 16 characters (the phone half). The key text and the
// cipher built from it are cached until either half changes.
//
// Static state, used from the main thread only (scripts and the game connection).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/crypto/AesCipher.h"

namespace hearth::net {

class AESUtil {
public:
    static inline std::string _KeyFirstHalf;
    static inline std::string _KeySecondHalf;
    static inline std::string _Key;                  // empty: rebuilt from the halves on next use
    static inline std::unique_ptr<AesCipher> _Rm;   // null: rebuilt on next use

    // A new 16-character phone half; drops the cached key and cipher.
    static std::string GetFirstHalfkey();
    // A new phone half, encrypted with the server's public key, as Base64 ready to send.
    static std::string GetFirstHalfKey2Server();
    // The server half as it arrives: Base64, encrypted with the phone's public key. Empty: nothing happens.
    static void SetSecondHalfKey2Client(const std::string& enSecondKey);
    // The server half in plain text. Empty: nothing happens.
    static void SetSecondHalfKey(const std::string& secondKey);
    static void EmptyKey();
    static std::string GetKey();
    // None while the key is empty; else the UTF-8 bytes of the key's first 16 characters.
    static std::optional<std::string> GetIV();
    // The cached cipher, built on first use after a change.
    static const AesCipher& GetRijndaelManaged();
    static std::string KeyGenerater(int len);

    // Byte forms (text is its UTF-8 bytes, so one form serves both).
    static std::string Encrypt(std::string_view content);
    static std::string Encrypt2String(std::string_view content); // Base64
    static std::string Decrypt(std::string_view encrypted);
    static std::string Decrypt2String(std::string_view encrypted); // UTF-8 text, bad bytes as U+FFFD
    // Text forms that take Base64 ciphertext.
    static std::string DecryptBase64(std::string_view base64);
    static std::string Decrypt2StringBase64(std::string_view base64);

    // How many times the cipher was built (tests watch the cache with it).
    static std::uint64_t cipherBuilds() { return builds_; }
    // Forgets every key (tests).
    static void resetForTests();

private:
    static inline std::uint64_t builds_ = 0;
};

} // namespace hearth::net
