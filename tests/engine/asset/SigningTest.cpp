/*
 * Checks how bundles are signed and verified, with the signature kept in the zip's archive
 * comment. The bundle tests generate key pairs in the fixture's `dir`, pack or write a bundle
 * there and sign it with a private key file, then ask for a verdict with a base64 public key.
 * Tampering goes through libzip, which leaves the old signature in place, so a refusal must come
 * from the signed contents. The digest and the base64 codec beneath this are also tested directly,
 * without a bundle.
 */
#include "engine/asset/Signing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstring>
#include <functional>

#include "BundleTestSupport.h"
#include "core/Error.h"
#include "engine/asset/Packer.h"

using namespace hearth;
using namespace hearth::engine;
using namespace hearth::engine::testing;

namespace {

class SigningTest : public BundleFilesTest {
protected:
    // Edits a bundle in place with libzip, which keeps the archive comment (the old signature) as it was.
    static void edit(const fs::path& bundle, const std::function<void(zip_t*)>& change) {
        int code = 0;
        zip_t* archive = zip_open(bundle.c_str(), 0, &code);
        // A failed ASSERT returns from this helper only, so the calling test carries on with the
        // bundle as it is.
        ASSERT_TRUE(archive);
        change(archive);
        ASSERT_EQ(zip_close(archive), 0);
    }
    // libzip reads the buffer when the archive is closed, not here, and the final 0 tells it not
    // to free it. `s` must therefore outlive zip_close, as a string literal does.
    static zip_source_t* text(zip_t* archive, const char* s) { return zip_source_buffer(archive, s, std::strlen(s), 0); }
};

TEST_F(SigningTest, KeygenWritesAPrivateKeyAndTheBase64PublicKeyAndNeverOverwrites) {
    const fs::path key = dir / "keys" / "signing.pem";
    const std::string pub = generateKeyPair(key.string());
    // A failed decode becomes an empty string, so it shows up as size 0 instead of 32.
    EXPECT_EQ(Signing::base64Decode(pub).value_or("").size(), 32u);
    EXPECT_EQ(Signing::publicKeyOf(key.string()), pub);
    EXPECT_EQ(readFile(key.string() + ".pub"), pub + "\n");
    EXPECT_NE(readFile(key).find("BEGIN PRIVATE KEY"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    // The mask drops the file type bits. What is left must be read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string before = readFile(key);
    EXPECT_THROW(generateKeyPair(key.string()), core::Error);
    // The refusal must come before anything is written: the key file still holds the same bytes
    // after the throw.
    EXPECT_EQ(readFile(key), before);
    EXPECT_NE(generateKeyPair((dir / "other.pem").string()), pub);
}

TEST_F(SigningTest, OnlyAnIntactBundleSignedByTheKeyVerifies) {
    const fs::path key = dir / "signing.pem";
    const std::string pub = generateKeyPair(key.string());
    const std::string otherPub = generateKeyPair((dir / "other.pem").string());
    writeFile(dir / "src" / "Main.lua", "print('main')");
    writeFile(dir / "src" / "ui" / "Menu.lua", "return {}");

    struct Case {
        const char* label;
        std::function<void(const fs::path&)> change;
        std::string key;
        bool valid;
    };
    // Each bundle is signed with signing.pem; `key` is the public key it is then checked against.
    // The first three rows leave the bundle alone and vary only that key, the others tamper with
    // the bundle and keep the right key. A malformed key has to give false, not an exception.
    const std::vector<Case> cases = {
        {"intact", [](const fs::path&) {}, pub, true},
        {"wrong key", [](const fs::path&) {}, otherPub, false},
        {"not a key", [](const fs::path&) {}, "bm90IGEga2V5", false},
        {"changed entry",
         [](const fs::path& b) {
             // Packing src/Main.lua gives the lower-case entry main.bytes. If that name were
             // wrong, zip_name_locate would return -1, the replace would fail and the bundle would
             // still verify, so the row would fail rather than pass by accident.
             edit(b, [](zip_t* z) { zip_file_replace(z, zip_name_locate(z, "assets/scripts/lua/main.bytes", 0), text(z, "evil()"), 0); });
         },
         pub, false},
        {"added entry", [](const fs::path& b) { edit(b, [](zip_t* z) { zip_file_add(z, "assets/scripts/lua/extra.bytes", text(z, "x"), 0); }); },
         pub, false},
        {"removed entry",
         [](const fs::path& b) { edit(b, [](zip_t* z) { zip_delete(z, zip_name_locate(z, "assets/scripts/lua/ui/menu.bytes", 0)); }); },
         pub, false},
        {"signature removed", [](const fs::path& b) { edit(b, [](zip_t* z) { zip_set_archive_comment(z, nullptr, 0); }); }, pub, false},
    };
    for (const Case& c : cases) {
        // The label becomes a folder, so each case packs a fresh bundle under the same file name
        // and no edit leaks into the next case.
        const fs::path bundle = dir / "out" / (std::string(c.label) + "/lua.bundle");
        packBundle((dir / "src").string(), "lua", bundle.string(), key.string());
        c.change(bundle);
        // The edits keep the old signature, so only what the signature covers can make them fail.
        int code = 0;
        zip_t* z = zip_open(bundle.c_str(), ZIP_RDONLY, &code);
        ASSERT_TRUE(z);
        const char* comment = zip_get_archive_comment(z, nullptr, 0);
        // The comment text belongs to the open archive, so it is used before zip_discard. Wrapping
        // the label in std::string compares characters, not pointers.
        EXPECT_EQ(comment != nullptr && std::string(comment).starts_with(Signing::kCommentPrefix), c.label != std::string("signature removed"))
            << c.label;
        zip_discard(z);
        EXPECT_EQ(Signing::verifyBundleFile(bundle.string(), c.key), c.valid) << c.label;
        // Opening does not depend on the signature: even the tampered bundles open, and only
        // verifySignature tells them apart.
        auto opened = Bundle::open(bundle.string());
        ASSERT_TRUE(opened) << c.label;
        EXPECT_EQ(opened->verifySignature(c.key), c.valid) << c.label;
        // The signature lives outside the entries: it is never listed as an asset.
        for (const std::string& name : opened->GetAllAssetNames()) EXPECT_TRUE(name.starts_with("assets/scripts/lua/")) << name;
    }
}

TEST_F(SigningTest, SigningAnExistingBundleAndEntryOrderDoNotMatter) {
    const fs::path key = dir / "signing.pem";
    const std::string pub = generateKeyPair(key.string());
    const fs::path bundle = dir / "plain.bundle";
    writeBundle(bundle, {{"b.txt", "2"}, {"a.txt", "1"}});
    // A bundle without a signature is simply not valid; it raises no error.
    EXPECT_FALSE(Signing::verifyBundleFile(bundle.string(), pub));
    Signing::signBundleFile(bundle.string(), key.string());
    EXPECT_TRUE(Signing::verifyBundleFile(bundle.string(), pub));
    EXPECT_EQ(Signing::digest({{"a", "1"}, {"b", "2"}}), Signing::digest({{"b", "2"}, {"a", "1"}}));
    // Moving bytes between a name and its contents changes the digest.
    EXPECT_NE(Signing::digest({{"ab", "c"}}), Signing::digest({{"a", "bc"}}));
}

TEST(SigningBase64, RoundTripsAndRejectsWhatIsNotCanonical) {
    // Lengths 0 to 4 cover each padding: "f" needs two signs, "fo" one and "foo" none. The last
    // string needs its explicit length, as it starts with a zero byte.
    for (const std::string& bytes : std::vector<std::string>{"", "f", "fo", "foo", "foob", std::string("\0\xff\x10", 3)})
        EXPECT_EQ(Signing::base64Decode(Signing::base64Encode(bytes)), bytes);
    // Surrounding blanks and newlines are ignored, so text read from a .pub file with its final
    // newline decodes too.
    EXPECT_EQ(Signing::base64Decode("  Zm9v\n"), "foo");
    // In turn: a length that is no multiple of four, a character outside the alphabet, data after
    // padding, and a lone character, whose 6 bits cannot make a byte.
    for (const char* bad : {"Zm9", "Zm9v!", "Zg=a", "Z==="}) EXPECT_FALSE(Signing::base64Decode(bad)) << bad;
}

} // namespace
