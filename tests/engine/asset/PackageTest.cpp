#include "engine/asset/Package.h"

#include <gtest/gtest.h>

#include "BundleTestSupport.h"
#include "engine/asset/Bundle.h"

using namespace hearth::engine;
using namespace hearth::engine::testing;

namespace {

// The parameter picks the form of the package: false leaves it a folder, true packs it into a zip.
// The test body is the same for both, so any difference in behaviour between the forms shows up as
// a failure.
class PackageTest : public BundleFilesTest, public ::testing::WithParamInterface<bool> {
protected:
    // A package holding settings.json, assets/notes.txt and assets/ui.bundle: a folder, or a zip of one.
    std::string makePackage(bool zipped) {
        const fs::path folder = dir / "game";
        writeFile(folder / "settings.json", R"({"name":"demo"})");
        writeFile(folder / "assets" / "notes.txt", "hello");
        writeBundle(folder / "assets" / "ui.bundle", {{"assets/ui/title.txt", "Title"}});
        if (!zipped) return folder.string();
        PackerArchive archive;
        for (const char* name : {"settings.json", "assets/notes.txt", "assets/ui.bundle"}) archive.addFile(name, (folder / name).string());
        const fs::path hpk = dir / "game.hpk";
        archive.write(hpk.string());
        // With the folder gone, the zipped run cannot pass by reading the loose files it was made
        // from.
        fs::remove_all(folder);
        return hpk.string();
    }
};

TEST_P(PackageTest, AssetPathsAddressFilesInsideThePackage) {
    const std::string path = makePackage(GetParam());
    auto package = Package::open(path);
    ASSERT_TRUE(package);
    EXPECT_EQ(Package::current(), package);
    // The data path is absolute and normalized whatever form was passed in, so paths built from it
    // do not depend on the working directory.
    EXPECT_EQ(package->dataPath(), fs::absolute(path).lexically_normal().string());
    EXPECT_EQ(package->isArchive(), GetParam());
    EXPECT_EQ(package->settingsJson(), R"({"name":"demo"})");

    const std::string root = package->dataPath() + "!assets/";
    EXPECT_EQ(Package::read(root + "notes.txt"), "hello");
    EXPECT_TRUE(Package::exists(root + "notes.txt"));
    EXPECT_FALSE(Package::exists(root + "absent.txt"));
    // A missing file reads as no value, which differs from a file that is present but empty.
    EXPECT_FALSE(Package::read(root + "absent.txt"));
    // The path of a file inside a package is not a file on disk, whatever the package is.
    EXPECT_FALSE(plainFileExists(root + "notes.txt"));
    EXPECT_FALSE(Package::read(root + "../settings.json")); // no way out of the asset folder

    // In the zipped run this is a zip inside a zip, so the bundle has no file of its own on disk
    // to open.
    auto bundle = Bundle::open(root + "ui.bundle");
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->name(), "ui");
    auto title = std::dynamic_pointer_cast<TextAsset>(bundle->loadAsset("title"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Title");
    EXPECT_TRUE(warnings.empty());
}

INSTANTIATE_TEST_SUITE_P(FolderAndZip, PackageTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Zip" : "Folder"; });

class PackagePathsTest : public BundleFilesTest {};

TEST_F(PackagePathsTest, PlainFilesReadAndExistOnDiskOnly) {
    writeFile(dir / "plain.txt", "on disk");
    EXPECT_TRUE(plainFileExists((dir / "plain.txt").string()));
    EXPECT_FALSE(plainFileExists((dir / "missing.txt").string()));
    EXPECT_FALSE(plainFileExists(dir.string())); // a folder is not a file
    EXPECT_EQ(Package::read((dir / "plain.txt").string()), "on disk");
    EXPECT_FALSE(Package::read((dir / "missing.txt").string()));
}

TEST_F(PackagePathsTest, SomethingThatIsNotAPackageDoesNotReplaceTheCurrentOne) {
    // An `assets` folder is enough to make a package; this one has no settings.json.
    writeFile(dir / "good" / "assets" / "a.txt", "a");
    auto good = Package::open((dir / "good").string());
    ASSERT_TRUE(good);
    writeFile(dir / "noassets" / "settings.json", "{}");
    writeFile(dir / "junk.hpk", "definitely not a zip archive");
    writeFile(dir / "empty.hpk", "");
    // In order: a folder with settings but no `assets`, a file that is no zip, an empty file, and
    // a path that does not exist. Each gives one warning and leaves the current package in place.
    for (const char* name : {"noassets", "junk.hpk", "empty.hpk", "missing"}) {
        warnings.clear();
        EXPECT_FALSE(Package::open((dir / name).string())) << name;
        EXPECT_EQ(warnings.size(), 1u) << name;
        EXPECT_EQ(Package::current(), good) << name;
    }
    EXPECT_EQ(good->settingsJson(), "{}"); // no settings.json: no build settings
}

} // namespace
