/*
 * Tests the session key exchange and the AES, RSA, MD5 and Base64 helpers under it. The phone
 * makes a 16-character half and sends it under the server's RSA key; the server answers with its
 * own half under the phone's RSA key. Both halves joined are the AES key, and the phone half alone
 * is the IV. AESUtil and RSAUtil keep halves, keys and the built cipher in static members, so the
 * tests share state that the fixture must clear, and a changed half must discard whatever was
 * derived from the old one.
 */
#include <gtest/gtest.h>
#include <openssl/x509.h>

#include <regex>

#include "core/Error.h"
#include "net/crypto/AESUtil.h"
#include "net/crypto/Base64.h"
#include "net/buffer/ByteArray.h"
#include "net/crypto/MD5Util.h"
#include "net/crypto/RSAUtil.h"
#include "net/crypto/RsaKey.h"
#include "../NetTestSupport.h"

namespace hearth::net {
namespace {

using test::hex;
using test::unhex;

// Resets both classes before and after each test, because a half or key left behind would change
// what the next test encrypts with. The MD5 and Base64 tests need no such state and do without the
// fixture.
class SessionCrypto : public ::testing::Test {
protected:
    void SetUp() override {
        AESUtil::resetForTests();
        RSAUtil::resetForTests();
    }
    void TearDown() override {
        AESUtil::resetForTests();
        RSAUtil::resetForTests();
    }
};

// Gives the message of a core::Error for exact comparison. Other exception types pass through and
// fail the test, and the fallback text keeps a call that did not throw from matching an expected
// message.
std::string errorOf(auto&& fn) {
    try {
        fn();
    } catch (const core::Error& e) {
        return e.what();
    }
    return "(no error)";
}

// A server key pair as the game server holds it: the public part as a SubjectPublicKeyInfo.
struct ServerKey {
    // Each ServerKey makes its own pair, so two of them stand for a server that changed its key.
    RsaKey key = RsaKey::generate(1024);
    std::string der() const {
        // Must start as null: i2d_PUBKEY then allocates the buffer itself, and the caller has to
        // release it with OPENSSL_free once the bytes are copied.
        unsigned char* out = nullptr;
        const int n = i2d_PUBKEY(key.pkey(), &out);
        std::string s(reinterpret_cast<char*>(out), static_cast<std::size_t>(n));
        OPENSSL_free(out);
        return s;
    }
    // Wraps the Base64 at 64 characters a line. The line break is a parameter so that both endings
    // can be tried.
    std::string pem(const char* lineBreak) const {
        const std::string b64 = Base64::encode(der());
        std::string out = std::string("-----BEGIN PUBLIC KEY-----") + lineBreak;
        for (std::size_t i = 0; i < b64.size(); i += 64) out += b64.substr(i, 64) + lineBreak;
        return out + "-----END PUBLIC KEY-----" + lineBreak;
    }
    // Takes Base64 because that is the form in which the encrypted half leaves AESUtil and
    // RSAUtil.
    std::string decryptBase64(const std::string& b64) const { return key.decrypt(Base64::decode(b64)); }
};

// ---- AES session key ----

TEST_F(SessionCrypto, PhoneHalfIsSixteenCharactersOfTheAlphabetAndNewEachTime) {
    const std::string a = AESUtil::GetFirstHalfkey();
    const std::string b = AESUtil::GetFirstHalfkey();
    EXPECT_TRUE(std::regex_match(a, std::regex("[0-9a-zA-Z]{16}"))) << a;
    EXPECT_NE(a, b);
    // The second call replaced the first half, so a caller must use the latest one.
    EXPECT_EQ(AESUtil::_KeyFirstHalf, b);
}

// Fixed vectors for the three AES key sizes: 16 characters alone, 16 + 8 = 24, and 16 + 16 = 32.
// The server half thereby decides the strength, while the IV stays the phone half throughout.
TEST_F(SessionCrypto, KeyIsBothHalvesAndTheIvThePhoneHalf) {
    struct Case {
        std::string second;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"", "", "ED47FEE0545C3FA7DD070D44B86E98D9"},                     // AES-128, key = IV
        {"", "ABC", "9FB3A8CABF1D7E413E14E75427D0258F"},
        {"GHIJKLMN", "hello world", "5A24FC51786D8F04E8B076D9A270FE3C"},   // AES-192
        {"GHIJKLMNOPQRSTUV", "hello world", "E1B8284B4A9EEABC433030264F022D83"}, // AES-256
    };
    for (const Case& c : cases) {
        AESUtil::resetForTests();
        // Set directly, since GetFirstHalfkey would make a random half and no fixed ciphertext
        // could match.
        AESUtil::_KeyFirstHalf = "0123456789abcdef";
        AESUtil::SetSecondHalfKey(c.second);
        // GetKey goes before GetIV, because the IV is empty after a half changes until the key is
        // put together again.
        EXPECT_EQ(AESUtil::GetKey(), "0123456789abcdef" + c.second);
        EXPECT_EQ(AESUtil::GetIV().value(), "0123456789abcdef");
        // The expected text has no spaces, so it is decoded and rendered again to match the spaced
        // output of hex.
        EXPECT_EQ(hex(AESUtil::Encrypt(c.plain)), hex(unhex(c.cipher))) << c.second;
        EXPECT_EQ(AESUtil::Decrypt(unhex(c.cipher)), c.plain);
    }
}

TEST_F(SessionCrypto, CiphertextLengthAndDeterminism) {
    AESUtil::GetFirstHalfkey();
    AESUtil::SetSecondHalfKey("GHIJKLMNOPQRSTUV");
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 100u}) {
        const std::string plain(n, 'p');
        const std::string c1 = AESUtil::Encrypt(plain);
        // Padding adds 1 to 16 bytes, so a full block gains another: 15 gives 16, 16 gives 32, 100
        // gives 112, and empty text still gives 16.
        EXPECT_EQ(c1.size(), 16 * (n / 16 + 1)) << n;
        EXPECT_EQ(AESUtil::Encrypt(plain), c1) << "each message starts again from the IV";
        EXPECT_EQ(AESUtil::Decrypt(c1), plain);
    }
    // Encrypt2String returns Base64, so its result goes to the Base64 readers and not to plain
    // Decrypt.
    EXPECT_EQ(AESUtil::Decrypt2StringBase64(AESUtil::Encrypt2String("h\xC3\xA9")), "h\xC3\xA9");
    EXPECT_EQ(AESUtil::DecryptBase64(AESUtil::Encrypt2String("xyz")), "xyz");
}

TEST_F(SessionCrypto, TheCipherIsCachedUntilAHalfChanges) {
    AESUtil::GetFirstHalfkey();
    AESUtil::SetSecondHalfKey("GHIJKLMNOPQRSTUV");
    // Builds are counted from here, so the test does not rely on the counter starting at zero.
    const auto before = AESUtil::cipherBuilds();
    const std::string c = AESUtil::Encrypt("x");
    AESUtil::Encrypt("y");
    AESUtil::Decrypt(c);
    // Three uses in both directions, one build.
    EXPECT_EQ(AESUtil::cipherBuilds(), before + 1);

    // Empty halves change nothing: the cached cipher stays in use.
    AESUtil::SetSecondHalfKey("");
    // This form normally decrypts its argument with the phone's private key. No pair exists in
    // this test, so empty input has to return before that step.
    AESUtil::SetSecondHalfKey2Client("");
    EXPECT_TRUE(AESUtil::_Rm);
    EXPECT_EQ(AESUtil::Encrypt("x"), c);
    EXPECT_EQ(AESUtil::cipherBuilds(), before + 1);

    // A new server half drops the key text and the cipher; the next use rebuilds them once.
    AESUtil::SetSecondHalfKey("0000000000000000");
    EXPECT_TRUE(AESUtil::_Key.empty());
    EXPECT_FALSE(AESUtil::_Rm);
    // Asking for the IV does not rebuild anything, which is why the count below rises by one only,
    // at the Encrypt.
    EXPECT_FALSE(AESUtil::GetIV());
    EXPECT_NE(AESUtil::Encrypt("x"), c);
    EXPECT_EQ(AESUtil::cipherBuilds(), before + 2);
    // So does a new phone half.
    AESUtil::GetFirstHalfkey();
    EXPECT_FALSE(AESUtil::_Rm);
}

TEST_F(SessionCrypto, BadKeysAndCiphertextsAreErrors) {
    EXPECT_THROW(AESUtil::Encrypt("x"), core::Error); // no half at all
    AESUtil::_KeyFirstHalf = "0123456789abcdef";
    AESUtil::SetSecondHalfKey("abcd"); // 20 bytes: no AES key size
    // 16 + 4 = 20 bytes, while AES takes 16, 24 or 32. The setters accept such a half, and the
    // error comes at first use.
    EXPECT_NE(errorOf([] { AESUtil::Encrypt("x"); }).find("key is not a valid size"), std::string::npos);
    AESUtil::resetForTests();
    // The reset removed the phone half, leaving five characters in all.
    AESUtil::SetSecondHalfKey("short"); // fewer than 16 characters: no IV
    EXPECT_THROW(AESUtil::Encrypt("x"), core::Error);

    AESUtil::resetForTests();
    AESUtil::GetFirstHalfkey();
    // With no server half the phone half alone is the key, as in the AES-128 case above.
    const std::string c = AESUtil::Encrypt("payload");
    // Ciphertext comes in whole blocks of 16. Empty input is refused as well, because even empty
    // text encrypts to one block.
    EXPECT_THROW(AESUtil::Decrypt(c.substr(0, 15)), core::Error);
    EXPECT_THROW(AESUtil::Decrypt(""), core::Error);
    std::string tampered = c;
    tampered.back() ^= 0x5A;
    EXPECT_EQ(errorOf([&] { AESUtil::Decrypt(tampered); }), "Padding is invalid and cannot be removed.");
    EXPECT_THROW(AESUtil::DecryptBase64("not base64!"), core::Error);
}

TEST_F(SessionCrypto, DecryptedTextReadsBadBytesAsReplacementCharacters) {
    AESUtil::GetFirstHalfkey();
    // Encrypt takes raw bytes without checking that they are UTF-8; the replacement happens only
    // when the result is read as text.
    const std::string c = AESUtil::Encrypt(unhex("41 FF 42"));
    EXPECT_EQ(AESUtil::Decrypt2String(c), "A\xEF\xBF\xBD" "B");
}

// ---- RSA ----

TEST_F(SessionCrypto, ThePhonePairIsMadeOnDemandOnly) {
    // Encrypting or decrypting does not make a pair by itself; GetClientPublicKey makes one on its
    // first call and afterwards returns the same one.
    EXPECT_EQ(errorOf([] { RSAUtil::Encrypt("x"); }), "Client Public Key is null");
    EXPECT_EQ(errorOf([] { RSAUtil::Decrypt(std::string_view("x")); }), "Client Private Key is null");
    const std::string pub = RSAUtil::GetClientPublicKey();
    EXPECT_EQ(RSAUtil::GetClientPublicKey(), pub);
    EXPECT_EQ(Base64::decode(RSAUtil::GetClientPublicKeyBase64()), pub);
    // The old pair is gone after this, so anything encrypted under the earlier public key can no
    // longer be decrypted here.
    const std::string reset = RSAUtil::ResetClientKey();
    EXPECT_NE(reset, pub);
    EXPECT_EQ(RSAUtil::_Client.first, reset);
    EXPECT_EQ(RSAUtil::Decrypt(RSAUtil::Encrypt("secret")), "secret");
    EXPECT_EQ(RSAUtil::DecryptText(RSAUtil::Encrypt2String("h\xC3\xA9")), "h\xC3\xA9");
}

TEST_F(SessionCrypto, XmlKeysHaveTheirElementsInOrderOnOneLine) {
    const auto [pub, priv] = RSAUtil::GetRSAKey();
    // A 1024-bit modulus is 128 bytes, or 172 Base64 characters. The primes and the values derived
    // from them are 64 bytes, or 88 characters. AQAB is 01 00 01, the exponent 65537.
    EXPECT_TRUE(std::regex_match(pub, std::regex("<RSAKeyValue><Modulus>[A-Za-z0-9+/=]{172}</Modulus>"
                                                 "<Exponent>AQAB</Exponent></RSAKeyValue>")))
        << pub;
    EXPECT_TRUE(std::regex_match(
        priv, std::regex("<RSAKeyValue><Modulus>[^<]{172}</Modulus><Exponent>AQAB</Exponent><P>[^<]{88}</P>"
                         "<Q>[^<]{88}</Q><DP>[^<]{88}</DP><DQ>[^<]{88}</DQ><InverseQ>[^<]{88}</InverseQ>"
                         "<D>[^<]{172}</D></RSAKeyValue>")))
        << priv;
    // Read back, with whitespace and a declaration, they make the same key.
    const std::string spaced = "<?xml version=\"1.0\"?>\n<RSAKeyValue>\n  " + priv.substr(13);
    // The 13 characters cut from the original are its opening tag, which the spaced text supplies
    // itself.
    EXPECT_EQ(RsaKey::fromXml(spaced).privateXml(), priv);
}

TEST_F(SessionCrypto, PlaintextIsLimitedByTheModulus) {
    RSAUtil::GetClientPublicKey();
    // PKCS#1 padding takes at least 11 of the 128 bytes, which leaves 117; one byte more is
    // refused, not split into blocks.
    EXPECT_EQ(RSAUtil::Decrypt(RSAUtil::Encrypt(std::string(117, 'a'))), std::string(117, 'a'));
    EXPECT_THROW(RSAUtil::Encrypt(std::string(118, 'a')), core::Error);
    EXPECT_THROW(RSAUtil::Decrypt(std::string(128, '\x01')), core::Error);
    // An RSA ciphertext is as long as the modulus, so 10 bytes cannot be one.
    EXPECT_THROW(RSAUtil::Decrypt(std::string(10, '\x01')), core::Error);
}

TEST_F(SessionCrypto, GivenKeysAndTheirErrors) {
    const auto [pub, priv] = RSAUtil::GetRSAKey();
    // With a key given, the ciphertext travels as Base64 and the stored phone pair plays no part;
    // none has been made in this test.
    const std::string c = RSAUtil::Encrypt2String(pub, "half");
    EXPECT_EQ(RSAUtil::Decrypt(priv, c), "half");
    EXPECT_EQ(errorOf([] { RSAUtil::Encrypt2String("", "x"); }), "Public Key is null");
    EXPECT_EQ(errorOf([] { RSAUtil::Decrypt("", "eA=="); }), "Private Key is null");
    EXPECT_THROW(RSAUtil::Decrypt(pub, c), core::Error);       // no private part
    // Broken keys in turn: no exponent, a wrong root element, and a modulus that is not Base64.
    EXPECT_THROW(RSAUtil::Encrypt2String("<RSAKeyValue><Modulus>AQAB</Modulus></RSAKeyValue>", "x"), core::Error);
    EXPECT_THROW(RSAUtil::Encrypt2String("<nope/>", "x"), core::Error);
    EXPECT_THROW(RSAUtil::Encrypt2String("<RSAKeyValue><Modulus>@@@@</Modulus><Exponent>AQAB</Exponent></RSAKeyValue>", "x"),
                 core::Error);
}

TEST_F(SessionCrypto, ServerKeysWithOrWithoutArmourAndEitherLineBreak) {
    ServerKey server;
    // The list holds its own copies of the temporary strings and lives as long as the loop, so the
    // reference stays valid.
    for (const std::string& installed :
         {server.pem("\n"), server.pem("\r\n"), Base64::encode(server.der())}) {
        RSAUtil::SetServerPublicKey(installed);
        // Installing a key only stores its text and drops the XML made from the previous one. The
        // first encryption converts it, which the check after the next call confirms.
        EXPECT_TRUE(RSAUtil::_ServerPublicKeyXml.empty());
        EXPECT_EQ(server.decryptBase64(RSAUtil::EncryptByServerPublicKey("phone half")), "phone half");
        EXPECT_EQ(RSAUtil::_ServerPublicKeyXml, server.key.publicXml());
    }
    // This form expects the whole armoured text wrapped in Base64 once more, not the bare key.
    RSAUtil::SetServerPublicKeyBase64(Base64::encode(server.pem("\n")));
    EXPECT_EQ(server.decryptBase64(RSAUtil::EncryptByServerPublicKey("x")), "x");

    // A second call after a new key uses the new key.
    ServerKey other;
    RSAUtil::SetServerPublicKey(other.pem("\n"));
    // If the converted key survived the change, this would still be encrypted for the first server
    // and other could not read it.
    EXPECT_EQ(other.decryptBase64(RSAUtil::EncryptByServerPublicKey("y")), "y");
}

TEST_F(SessionCrypto, ServerKeyErrors) {
    EXPECT_EQ(errorOf([] { RSAUtil::EncryptByServerPublicKey("x"); }), "Server Public Key is Null");
    EXPECT_EQ(errorOf([] { RSAUtil::SetServerPublicKey(""); }), "the param public key can not be null");
    ServerKey server;
    const std::string der = server.der();
    // Not Base64, a key cut short, a key with one byte too many, valid Base64 that holds no key,
    // and a good key under the wrong armour label.
    for (const std::string& bad : {std::string("not base64 at all"), Base64::encode(der.substr(0, 40)),
                                   Base64::encode(der + "x"), Base64::encode("hello"),
                                   "-----BEGIN RSA PUBLIC KEY-----\n" + Base64::encode(der) + "\n-----END RSA PUBLIC KEY-----"}) {
        // Accepts bad text without complaint; only an empty key is refused here, and the rest
        // shows up at encryption.
        RSAUtil::SetServerPublicKey(bad);
        EXPECT_EQ(errorOf([] { RSAUtil::EncryptByServerPublicKey("x"); }), "Unable to load server public key") << bad;
    }
}

TEST_F(SessionCrypto, FirstHalfForTheServerIsInForceEvenWhenItCannotBeEncrypted) {
    // The new half is stored before it is encrypted, so the call fails but the half stays, and the
    // session key has already changed.
    EXPECT_EQ(errorOf([] { AESUtil::GetFirstHalfKey2Server(); }), "Server Public Key is Null");
    EXPECT_EQ(AESUtil::_KeyFirstHalf.size(), 16u);

    ServerKey server;
    RSAUtil::SetServerPublicKey(server.pem("\n"));
    const std::string first = server.decryptBase64(AESUtil::GetFirstHalfKey2Server());
    const std::string second = server.decryptBase64(AESUtil::GetFirstHalfKey2Server());
    EXPECT_NE(first, second);
    // Each call makes a new half, so a server that answers the first message would end up with a
    // different key.
    EXPECT_EQ(AESUtil::_KeyFirstHalf, second); // only the second is in force
}

TEST_F(SessionCrypto, TheWholeExchangeGivesBothSidesOneKey) {
    ServerKey server;
    RSAUtil::SetServerPublicKey(server.pem("\r\n"));
    // The phone sends its public key and its half under the server key.
    const RsaKey phonePublic = RsaKey::fromXml(RSAUtil::GetClientPublicKey());
    const std::string phoneHalf = server.decryptBase64(AESUtil::GetFirstHalfKey2Server());
    // The server answers with its half under the phone's key.
    const std::string serverHalf = "ZYXWVUTSRQPONMLK";
    // Decrypts the answer with the phone's private key and stores it as the second half.
    AESUtil::SetSecondHalfKey2Client(Base64::encode(phonePublic.encrypt(serverHalf)));
    EXPECT_EQ(AESUtil::_KeySecondHalf, serverHalf);
    // The server joins the halves in the same order, phone half first, and uses the phone half as
    // IV. 16 + 16 characters make an AES-256 key.
    const AesCipher serverSide(phoneHalf + serverHalf, phoneHalf);
    EXPECT_EQ(AESUtil::Encrypt("command body"), serverSide.encrypt("command body"));
    EXPECT_EQ(AESUtil::Decrypt(serverSide.encrypt("answer")), "answer");
}

// ---- MD5 and Base64 ----

TEST(MD5Util, DigestsAreUpperCaseAndTheShortFormIsTheMiddle) {
    EXPECT_EQ(MD5Util::Encrypt32(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(MD5Util::Encrypt32("abc"), "900150983CD24FB0D6963F7D28E17F72");
    // The short form is characters 8 to 23 of the long one: for abc that is 3CD24FB0D6963F7D.
    for (const char* text : {"", "abc", "h\xC3\xA9llo"}) EXPECT_EQ(MD5Util::Encrypt16(text), MD5Util::Encrypt32(text).substr(8, 16));
}

TEST(Base64, EncodesWithPaddingAndDecodesStrictly) {
    EXPECT_EQ(Base64::encode(""), "");
    EXPECT_EQ(Base64::encode("f"), "Zg==");
    EXPECT_EQ(Base64::encode("fo"), "Zm8=");
    EXPECT_EQ(Base64::encode("foo"), "Zm9v");
    // FB FF splits into the values 62, 63 and 60, so the result shows the standard alphabet with +
    // and / and not the URL variant.
    EXPECT_EQ(Base64::encode("\xFB\xFF"), "+/8=");
    // Whitespace is skipped wherever it stands, even between padding signs. Rejected are missing
    // or surplus padding, padding in the middle, data after padding, and foreign characters.
    struct Case {
        const char* text;
        const char* decoded; // null: rejected
    } cases[] = {
        {"Zm9vYmFy", "foobar"}, {"Zm9v\r\nYmE=", "fooba"}, {" Zg = = ", "f"}, {"", ""},
        {"Zg=", nullptr},       {"Zg", nullptr},         {"Z===", nullptr}, {"Zg==Zm9v", nullptr},
        {"Zm=v", nullptr},      {"Zm9v!", nullptr},      {"Zg===", nullptr}, {"====", nullptr},
    };
    for (const Case& c : cases) {
        const auto out = Base64::tryDecode(c.text);
        if (c.decoded) {
            // Stops the test here, since the next line would dereference an empty result.
            ASSERT_TRUE(out) << c.text;
            EXPECT_EQ(*out, c.decoded) << c.text;
        } else {
            EXPECT_FALSE(out) << c.text;
            // Both entry points follow the same rules; one returns nothing where the other throws.
            EXPECT_THROW(Base64::decode(c.text), core::Error) << c.text;
        }
    }
}

// ---- as scripts reach them ----

TEST_F(SessionCrypto, ScriptsReachTheByteFormsWithLuaStrings) {
    test::callStatic("AESUtil", "GetFirstHalfkey");
    // A script gets a byte array back, and 3 characters plus padding fill one 16-byte block.
    const core::Value cipher = test::callStatic("AESUtil", "Encrypt", {core::Value("abc")});
    ASSERT_TRUE(cipher.as<ByteArray>());
    EXPECT_EQ(cipher.as<ByteArray>()->Length(), 16);
    // Decrypt takes the ciphertext bytes themselves (a Lua string or the byte array), not Base64.
    const core::Value lua(cipher.as<ByteArray>()->str());
    EXPECT_EQ(test::callStatic("AESUtil", "Decrypt2String", {lua}).asText(), "abc");
    EXPECT_EQ(test::callStatic("AESUtil", "Decrypt", {cipher}).as<ByteArray>()->str(), "abc");
    // Comparable only because the same text under the same key and IV gives the same ciphertext.
    EXPECT_EQ(Base64::decode(test::callStatic("AESUtil", "Encrypt2String", {core::Value("abc")}).asText()),
              cipher.as<ByteArray>()->str());
    // Nil is an error as plaintext, but the setter below ignores it, just as it ignores an empty
    // half.
    EXPECT_THROW(test::callStatic("AESUtil", "Encrypt", {core::Value()}), core::Error);
    test::callStatic("AESUtil", "SetSecondHalfKey", {core::Value()}); // nil: nothing happens
    EXPECT_TRUE(AESUtil::_KeySecondHalf.empty());
}

// Two arguments mean a key given as XML, with Base64 and text going in and out; one argument means
// the stored phone pair, with byte arrays coming back.
TEST_F(SessionCrypto, ScriptsChooseTheRsaFormsByArgumentCount) {
    const auto [pub, priv] = RSAUtil::GetRSAKey();
    const core::Value two = test::callStatic("RSAUtil", "Encrypt2String", {core::Value(pub), core::Value("hi")});
    EXPECT_EQ(test::callStatic("RSAUtil", "Decrypt", {core::Value(priv), two}).asText(), "hi");
    // Makes the phone pair; without it the one-argument calls below would fail.
    test::callStatic("RSAUtil", "GetClientPublicKey");
    const core::Value one = test::callStatic("RSAUtil", "Encrypt", {core::Value("yo")});
    EXPECT_EQ(test::callStatic("RSAUtil", "Decrypt", {one}).as<ByteArray>()->str(), "yo");
    // Nil from a script gets the same refusal as an empty string from C++.
    EXPECT_EQ(errorOf([] { test::callStatic("RSAUtil", "SetServerPublicKey", {core::Value()}); }),
              "the param public key can not be null");
    EXPECT_EQ(test::callStatic("MD5Util", "Encrypt32", {core::Value("abc")}).asText(), "900150983CD24FB0D6963F7D28E17F72");
}

} // namespace
} // namespace hearth::net
