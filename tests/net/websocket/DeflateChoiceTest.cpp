/*
 * Checks DeflateChoice::worthCompressing on messages whose outcome is known: AES ciphertext is
 * left alone, repetitive data is deflated, and 100 bytes are not, although they are all alike. One
 * table drives the test, and the name of a case is printed when it fails.
 */
#include "net/websocket/DeflateChoice.h"

#include <gtest/gtest.h>

#include <string>

#include "net/crypto/AesCipher.h"

namespace hearth::net {
namespace {

TEST(DeflateChoice, OnlyMessagesThatRepeatThemselvesAreDeflated) {
    AesCipher cipher(std::string(32, 'k'), std::string(16, 'i'));
    std::string pattern;
    // The mask wraps i, so 4096 steps give 16 rounds of the 256 byte values: evenly spread, yet
    // repeating.
    for (int i = 0; i < 4096; ++i) pattern += static_cast<char>(i & 0xFF); // every byte value, repeating
    struct Case {
        const char* name;
        std::string message;
        bool deflated;
    } cases[] = {
        {"ciphertext", cipher.encrypt(std::string(300, 'a')), false},
        {"long ciphertext", cipher.encrypt(std::string(100000, 'a')), false},
        {"text", "{\"name\":\"player\",\"level\":12,\"items\":[1,2,3],\"guild\":\"none\",\"title\":\"none\"},"
                 "{\"name\":\"rival\",\"level\":14,\"items\":[4,5,6],\"guild\":\"none\",\"title\":\"none\"}", true},
        {"zeros", std::string(1 << 20, '\0'), true},
        {"a repeating pattern of every byte", pattern, true},
        {"too small to pay", std::string(100, 'x'), false},
    };
    for (const Case& c : cases) EXPECT_EQ(DeflateChoice::worthCompressing(c.message), c.deflated) << c.name;
}

} // namespace
} // namespace hearth::net
