/*
 * Exercises a block cipher over 32-bit words and the packing that turns byte strings into such
 * words and back. The word-level calls change a vector in place, while the string-level calls
 * return a new string whose size shows an extra word for the length. That word lets decryption cut
 * the zero padding off again.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/Error.h"
#include "net/crypto/XXTEA.h"

using hearth::net::XXTEA;

TEST(XXTEA, PublishedWordVector) {
    // The published XXTEA vector for two zero words under the zero key.
    std::vector<std::uint32_t> v{0, 0};
    XXTEA::Encrypt(v, std::vector<std::uint32_t>{0, 0, 0, 0});
    EXPECT_EQ(v, (std::vector<std::uint32_t>{0x053704ABu, 0x575D8C80u}));
    XXTEA::Decrypt(v, std::vector<std::uint32_t>{});
    EXPECT_EQ(v, (std::vector<std::uint32_t>{0, 0})); // a missing key word counts as zero
}

TEST(XXTEA, FewerThanTwoWordsStayUnchanged) {
    std::vector<std::uint32_t> one{0xDEADBEEF};
    XXTEA::Encrypt(one, {1, 2, 3, 4});
    EXPECT_EQ(one, std::vector<std::uint32_t>{0xDEADBEEF});
    std::vector<std::uint32_t> none;
    XXTEA::Decrypt(none, {1, 2, 3, 4});
    EXPECT_TRUE(none.empty());
}

TEST(XXTEA, PackingIsLittleEndianWithALengthWord) {
    EXPECT_EQ(XXTEA::ToUInt32Array("\x01\x02\x03\x04\x05", false), (std::vector<std::uint32_t>{0x04030201u, 0x05u}));
    EXPECT_EQ(XXTEA::ToUInt32Array("\x01\x02\x03\x04\x05", true), (std::vector<std::uint32_t>{0x04030201u, 0x05u, 5u}));
    EXPECT_EQ(XXTEA::ToUInt32Array("", true), std::vector<std::uint32_t>{0u});
    // Without a length word the zero padding stays in the result, so the expected string is built
    // with an explicit size; a plain literal would end at its first zero byte.
    EXPECT_EQ(XXTEA::ToByteArray({0x04030201u, 0x05u}, false), std::string("\x01\x02\x03\x04\x05\x00\x00\x00", 8));
    EXPECT_EQ(XXTEA::ToByteArray({0x04030201u, 0x05u, 5u}, true), "\x01\x02\x03\x04\x05");
    EXPECT_THROW(XXTEA::ToByteArray({1u, 9u}, true), hearth::core::Error); // 9 bytes asked of 8
    EXPECT_EQ(XXTEA::ToByteArray({0x64636261u, 8u}, true), std::string("abcd\x08\x00\x00\x00", 8)); // up to all 8
}

TEST(XXTEA, BytesRoundTripAndSizes) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    // The fixed seed gives the same bytes on every run.
    std::mt19937 random(5);
    for (std::size_t len : {1u, 3u, 4u, 5u, 8u, 31u, 1000u}) {
        std::string plain(len, '\0');
        for (char& c : plain) c = static_cast<char>(random());
        const std::string cipher = XXTEA::Encrypt(plain, key);
        // Whole words, rounded up, plus the length word: 5 bytes take 2 + 1 words, so 12 bytes. A
        // single byte gives 8, which is just the two words the cipher needs to change anything.
        EXPECT_EQ(cipher.size(), 4 * ((len + 3) / 4 + 1)) << len;
        EXPECT_NE(cipher.substr(0, plain.size()), plain);
        EXPECT_EQ(XXTEA::Decrypt(cipher, key), plain) << len;
    }
    EXPECT_EQ(XXTEA::Encrypt("", key), "");
    EXPECT_EQ(XXTEA::Decrypt("", key), "");
}

TEST(XXTEA, OnlyTheFirstSixteenKeyBytesCount) {
    const std::string a = "0123456789abcdefAAAAAAAAAAAAAAAA";
    const std::string b = "0123456789abcdefBBBBBBBBBBBBBBBB";
    EXPECT_EQ(XXTEA::Encrypt("same text", a), XXTEA::Encrypt("same text", b));
    EXPECT_NE(XXTEA::Encrypt("same text", a), XXTEA::Encrypt("same text", "1123456789abcdef"));
    // A short key is extended with zero words.
    EXPECT_EQ(XXTEA::Encrypt("x", "k"), XXTEA::Encrypt("x", std::string("k\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16)));
}
