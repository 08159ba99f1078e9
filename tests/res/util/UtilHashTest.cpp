#include <gtest/gtest.h>

#include "../TempFolderTestSupport.h"
#include "core/Error.h"
#include "res/util/Util.h"

using hearth::res::Util;
using hearth::testing::TempFolder;

TEST(UtilHash, Sha1IsUpperCaseHex) {
    EXPECT_EQ(Util::GetHash("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(Util::GetHash(""), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

TEST(UtilHash, Md5OfAFileAndItsErrorText) {
    TempFolder t;
    TempFolder::write(t / "f.bin", "abc");
    EXPECT_EQ(Util::md5file(t / "f.bin"), "900150983cd24fb0d6963f7d28e17f72");
    TempFolder::write(t / "empty", "");
    EXPECT_EQ(Util::md5file(t / "empty"), "d41d8cd98f00b204e9800998ecf8427e");
    try {
        Util::md5file(t / "missing");
        FAIL() << "no error";
    } catch (const hearth::core::Error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("md5file() fail, error:No such file or directory", 0), 0u) << e.what();
    }
    EXPECT_THROW(Util::md5file(t.path()), hearth::core::Error); // a folder has no content to hash
}

TEST(UtilHash, Base64RoundTripsAndPads) {
    const struct {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"ภาษาไทย", "4Lig4Liy4Lip4Liy4LmE4LiX4Lii"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Util::Base64(c.plain), c.encoded);
        EXPECT_EQ(Util::FromBase64(c.encoded), c.plain);
        EXPECT_EQ(Util::FromBase64String(c.encoded).data, c.plain);
    }
    // White space inside is ignored, as the standard decoders do.
    EXPECT_EQ(Util::FromBase64("Zm9v\r\nYg=="), "foob");
}

TEST(UtilHash, MalformedBase64) {
    // FromBase64 gives the empty text, FromBase64String raises.
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v!", "=Zm9", "Zg==Zm9v", "Zm=v", "ab\x80="}) {
        EXPECT_EQ(Util::FromBase64(bad), "") << bad;
        EXPECT_THROW(Util::FromBase64String(bad), hearth::core::Error) << bad;
    }
}

TEST(UtilHash, DecodedBytesReadAsUtf8) {
    // "/w==" is the single byte FF, which starts no UTF-8 character: it reads as U+FFFD.
    EXPECT_EQ(Util::FromBase64("/w=="), "\xEF\xBF\xBD");
    EXPECT_EQ(Util::FromBase64String("/w==").data, "\xFF"); // the bytes form keeps the byte
    EXPECT_EQ(Util::ToValidUtf8("ok \xE0\xB8\x81"), "ok \xE0\xB8\x81");
    EXPECT_EQ(Util::ToValidUtf8("a\xC0\xAF" "b"), "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"); // overlong form
    EXPECT_EQ(Util::ToValidUtf8("\xE0\xB8"), "\xEF\xBF\xBD\xEF\xBF\xBD"); // cut short
}
