// Entry sizes in a zip's headers are claims, not facts: bundle reads, signature checks and package reads
// refuse entries that claim or inflate to more than the limits allow, naming the archive, the entry and the
// limit.
#include <gtest/gtest.h>

#include "BundleTestSupport.h"
#include "engine/asset/Bundle.h"
#include "engine/asset/Package.h"
#include "engine/asset/Signing.h"
#include "engine/platform/Settings.h"

using namespace hearth::engine;
using namespace hearth::engine::testing;

namespace {

void put16(std::string& s, unsigned v) {
    for (int i = 0; i < 2; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put64(std::string& s, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A zip of one stored entry holding `data` whose headers claim it inflates to `declared` bytes (through a
// zip64 extra field, so any 64-bit size can be claimed). The whole file is a couple of hundred bytes.
std::string zipClaiming(const std::string& name, const std::string& data, std::uint64_t declared) {
    std::string extra;
    put16(extra, 0x0001); // zip64 extended information
    put16(extra, 8);
    put64(extra, declared);
    auto header = [&](bool central) {
        std::string h;
        put32(h, central ? 0x02014b50 : 0x04034b50);
        if (central) put16(h, 45);
        put16(h, 45); // version needed: zip64
        put16(h, 0);  // flags
        put16(h, 0);  // stored
        put16(h, 0);  // time
        put16(h, 0x21); // date
        put32(h, 0);  // crc (never reached)
        put32(h, static_cast<std::uint32_t>(data.size()));
        put32(h, 0xffffffff); // the size is in the zip64 field
        put16(h, static_cast<unsigned>(name.size()));
        put16(h, static_cast<unsigned>(extra.size()));
        if (central) {
            put16(h, 0); // comment
            put16(h, 0); // disk
            put16(h, 0); // internal attributes
            put32(h, 0); // external attributes
            put32(h, 0); // local header offset
        }
        return h + name + extra;
    };
    std::string zip = header(false) + data;
    const std::string central = header(true);
    const auto centralAt = static_cast<std::uint32_t>(zip.size());
    zip += central;
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, static_cast<std::uint32_t>(central.size()));
    put32(zip, centralAt);
    put16(zip, 0);
    return zip;
}

class ZipLimitsTest : public BundleFilesTest {
protected:
    void TearDown() override {
        Settings::clear();
        BundleFilesTest::TearDown();
    }
    // Whether one warning names all of these.
    bool warned(std::initializer_list<std::string> parts) const {
        for (const std::string& w : warnings) {
            bool all = true;
            for (const std::string& p : parts) all = all && w.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
    std::string allWarnings() const {
        std::string s;
        for (const auto& w : warnings) s += w + "\n";
        return s;
    }
};

TEST_F(ZipLimitsTest, AnEntryClaimingAHugeSizeIsRefusedWithoutAllocatingIt) {
    const fs::path path = dir / "claim.bundle";
    const std::string bytes = zipClaiming("assets/claim/a.txt", "tiny", std::uint64_t{1} << 50);
    ASSERT_LT(bytes.size(), 300u);
    writeFile(path, bytes);

    auto bundle = Bundle::open(path.string());
    ASSERT_TRUE(bundle) << allWarnings();
    EXPECT_FALSE(bundle->loadAsset("a"));
    EXPECT_FALSE(bundle->readEntry("assets/claim/a.txt"));
    EXPECT_TRUE(warned({path.string(), "assets/claim/a.txt", "bundle_max_entry_bytes"})) << allWarnings();

    warnings.clear();
    EXPECT_FALSE(bundle->verifySignature(Signing::base64Encode(std::string(32, 'k'))));
    EXPECT_FALSE(Signing::verifyBundleFile(path.string(), Signing::base64Encode(std::string(32, 'k'))));
    EXPECT_TRUE(warned({path.string(), "assets/claim/a.txt", "bundle_max_entry_bytes"})) << allWarnings();

    // A package read: the bytes of a bundle inside a zip package.
    warnings.clear();
    const fs::path hpk = dir / "game.hpk";
    writeFile(hpk, zipClaiming("assets/big.bundle", "tiny", std::uint64_t{1} << 50));
    ASSERT_TRUE(Package::open(hpk.string())) << allWarnings();
    const std::string inside = Package::current()->dataPath() + "!assets/big.bundle";
    EXPECT_FALSE(Package::read(inside));
    EXPECT_FALSE(Bundle::open(inside));
    EXPECT_TRUE(warned({hpk.string(), "assets/big.bundle", "bundle_max_total_bytes"})) << allWarnings();
}

TEST_F(ZipLimitsTest, ADeflateBombIsRefusedByItsRatioAndSizesByTheirSettings) {
    const std::string key = (dir / "key.pem").string();
    const std::string publicKey = Signing::generateKeyPair(key);
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, std::string>> settings;
        std::map<std::string, std::string> entries;
        bool loadsOneByOne; // every entry still loads on its own
        std::string limit;  // named in the refusal
        bool lies = false;  // the headers claim the first entry inflates to 1000 bytes
    };
    const std::vector<Case> cases = {
        {"bomb", {}, {{"assets/b/zeros.txt", std::string(24 << 20, '\0')}}, false, "bundle_max_ratio"},
        {"entry", {{"bundle_max_entry_bytes", "4000"}}, {{"assets/b/zeros.txt", std::string(5000, 'x')}}, false,
         "bundle_max_entry_bytes"},
        {"total",
         {{"bundle_max_total_bytes", "10000"}},
         {{"assets/b/1.txt", std::string(4000, '1')}, {"assets/b/2.txt", std::string(4000, '2')}, {"assets/b/3.txt", std::string(4000, '3')}},
         true,
         "bundle_max_total_bytes"},
        {"lying bomb", {}, {{"assets/b/zeros.txt", std::string(24 << 20, '\0')}}, false, "1000 bytes its header claims", true},
    };
    for (const Case& c : cases) {
        Settings::clear();
        for (const auto& [k, v] : c.settings) Settings::set(k, v);
        const fs::path path = dir / (std::string(c.label) + ".bundle");
        PackerArchive archive;
        for (const auto& [name, bytes] : c.entries) archive.addBytes(name, bytes, name);
        archive.write(path.string(), key);
        if (c.lies) {
            std::string bytes = readFile(path);
            const auto central = bytes.find("PK\x01\x02");
            ASSERT_NE(central, std::string::npos);
            for (std::size_t at : {std::size_t{22}, central + 24}) bytes.replace(at, 4, std::string("\xe8\x03\0\0", 4));
            writeFile(path, bytes);
        }
        warnings.clear();

        auto bundle = Bundle::open(path.string());
        ASSERT_TRUE(bundle) << c.label;
        for (const auto& [name, bytes] : c.entries) {
            auto asset = bundle->loadAsset(name);
            EXPECT_EQ(bool(asset), c.loadsOneByOne) << c.label << " " << name;
        }
        EXPECT_FALSE(bundle->verifySignature(publicKey)) << c.label;
        EXPECT_FALSE(Signing::verifyBundleFile(path.string(), publicKey)) << c.label;
        EXPECT_TRUE(warned({path.string(), "assets/b/", c.limit})) << c.label << "\n" << allWarnings();

        // Generous limits let the same signed bundle through.
        Settings::set("bundle_max_ratio", "2000");
        Settings::set("bundle_max_entry_bytes", "100000000");
        Settings::set("bundle_max_total_bytes", "100000000");
        EXPECT_EQ(bundle->verifySignature(publicKey), !c.lies) << c.label;
        bundle->unload(true);
    }
}

} // namespace
