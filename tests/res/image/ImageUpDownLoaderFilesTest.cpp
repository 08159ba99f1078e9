// The disk side of the image cache: which files the delete pass keeps, the hash test, and the file addresses.
#include "ImageUpDownLoaderTestSupport.h"

#include <set>

#include "res/image/ImageUpDownLoaderFiles.h"

namespace imagetest {
namespace {

using res::ImageUpDownLoaderFiles;

// The files below `folder`; the delete pass may be removing them meanwhile, so a file that goes while it is
// listed is simply not listed.
std::set<std::string> filesUnder(const std::string& folder) {
    // Names are relative to the folder, so a file in a subfolder appears as "sub/name". A missing
    // folder sets the error code when the iterator is built and gives an empty set instead of an
    // exception.
    std::set<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory(ec)) out.insert(it->path().lexically_relative(folder).string());
    return out;
}

// The callable holds references to both variables, so they must outlive any frame that may still
// call it.
core::CallableRef counter(int& calls, std::size_t& argCount) {
    return std::make_shared<core::NativeCallable>([&calls, &argCount](const core::Values& args) {
        ++calls;
        argCount = args.size();
        return core::Values{};
    });
}

TEST(ImageFiles, FileAddresses) {
    EXPECT_EQ(ImageUpDownLoaderFiles::pathOf("file:////data/ImageCache/AB"), "/data/ImageCache/AB");
    EXPECT_EQ(ImageUpDownLoaderFiles::pathOf("file:///data/x"), "/data/x");
    EXPECT_EQ(ImageUpDownLoaderFiles::pathOf("/plain/path"), "/plain/path");
}

// InCache takes a file name and compares it with the hashes of the cache's keys. The textures play
// no part, so null entries count as present.
TEST(ImageFiles, InCacheMatchesHashesExactly) {
    ImageUpDownLoader::TextureCache cache;
    EXPECT_FALSE(ImageUpDownLoader::InCache(res::Util::GetHash("a"), cache)) << "an empty cache holds nothing";
    cache["http://x/a.png"] = nullptr;
    cache["abc"] = nullptr;
    // The literal is the expected hash of the key "abc". It pins the hash itself, because a
    // different hash would no longer match files already on disk.
    EXPECT_TRUE(ImageUpDownLoader::InCache("A9993E364706816ABA3E25717850C26C9CD0D89D", cache));
    EXPECT_FALSE(ImageUpDownLoader::InCache("a9993e364706816aba3e25717850c26c9cd0d89d", cache)) << "upper case only";
    EXPECT_TRUE(ImageUpDownLoader::InCache(res::Util::GetHash("http://x/a.png"), cache));
    // The address is a key but not a hash, so passing it unhashed finds nothing.
    EXPECT_FALSE(ImageUpDownLoader::InCache("http://x/a.png", cache));
}

// A file stays if its whole name is the hash of a key, at whatever depth it lies. The same hash
// with ".png" added is a different name, and that file goes.
TEST_F(ImageCacheTest, ClearFileKeepsOnlyHashesOfKeys) {
    const std::string folder = ImageUpDownLoader::imageCachePath;
    ImageUpDownLoader::TextureCache cache{{"kept", nullptr}, {"also kept", nullptr}};
    write(folder + res::Util::GetHash("kept"), "1");
    write(folder + "sub/deeper/" + res::Util::GetHash("also kept"), "2");
    write(folder + "sub/" + res::Util::GetHash("gone"), "3");
    write(folder + "stray.txt", "4");
    write(folder + res::Util::GetHash("kept") + ".png", "5");
    ImageUpDownLoader::ClearFile(folder, cache);
    EXPECT_EQ(filesUnder(folder), (std::set<std::string>{res::Util::GetHash("kept"),
                                                         "sub/deeper/" + res::Util::GetHash("also kept")}));
    EXPECT_TRUE(fs::is_directory(folder + "sub")) << "folders stay";
    EXPECT_NO_THROW(ImageUpDownLoader::ClearFile(data / "no-such-folder", cache));
}

// Each folder is checked against its own cache: the image folder against imageTextureCache, the
// head folder against headTextureCache.
TEST_F(ImageCacheTest, DeleteAllFilesKeepsThePicturesInMemoryThenCallsBack) {
    const std::string image = url("/i.png"), head = url("/h.png"), gone = url("/gone.png");
    loader->imageTextureCache[image] = marker();
    loader->headTextureCache[head] = marker();
    // All three addresses get a file in both folders, so the hash of a head picture must still go
    // from the image folder and the other way round. With the extra file under "old/", seven files
    // shrink to two.
    for (const std::string& a : {image, head, gone}) {
        write(imageFile(a), "x");
        write(headFile(a), "x");
    }
    write(ImageUpDownLoader::headCachePath + "old/" + res::Util::GetHash(gone), "x");
    int calls = 0;
    // Starting at 99 makes the later 0 proof that the callback ran with an empty argument list.
    std::size_t argCount = 99;
    loader->DeleteAllFiles(counter(calls, argCount));
    EXPECT_EQ(calls, 0) << "the callback comes back on a later frame";
    // Added after the keys were taken: its file may or may not go, the pass must not trip over the change.
    loader->imageTextureCache[url("/later.png")] = marker();
    ASSERT_TRUE(framesUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(argCount, 0u);
    EXPECT_EQ(filesUnder(ImageUpDownLoader::imageCachePath), std::set<std::string>{res::Util::GetHash(image)});
    EXPECT_EQ(filesUnder(ImageUpDownLoader::headCachePath), std::set<std::string>{res::Util::GetHash(head)});
    // Further frames would show a callback that is still registered and fires again.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(calls, 1) << "called once, then the reference is dropped";
}

TEST_F(ImageCacheTest, DeleteAllFilesWithoutCallbackAndWithoutFolders) {
    write(imageFile(url("/a.png")), "x");
    loader->DeleteAllFiles(nullptr);
    // With no callback to wait for, the emptied folder is the sign that the pass has run.
    ASSERT_TRUE(framesUntil([&] { return filesUnder(ImageUpDownLoader::imageCachePath).empty(); }));
    fs::remove_all(ImageUpDownLoader::imageCachePath);
    fs::remove_all(ImageUpDownLoader::headCachePath);
    int calls = 0;
    std::size_t argCount = 0;
    loader->DeleteAllFiles(counter(calls, argCount));
    ASSERT_TRUE(framesUntil([&] { return calls == 1; })) << "missing folders are nothing to delete";
}

// The last argument of SaveImage picks both folder and format: false writes a PNG to the image
// folder, true a JPEG to the head folder.
TEST_F(ImageCacheTest, SaveImageReplacesAndPicksTheFormat) {
    auto picture = marker(3, 2);
    // The old file is far longer than the new picture. Overwriting without truncating would leave
    // a correct PNG signature followed by old bytes, which the size check below catches.
    write(ImageUpDownLoader::imageCachePath + "N", std::string(100000, 'o'));
    ImageUpDownLoader::SaveImage(*picture, "N", false);
    ImageUpDownLoader::SaveImage(*picture, "N", true);
    const std::string png = read(ImageUpDownLoader::imageCachePath + "N");
    EXPECT_TRUE(isPng(png));
    EXPECT_LT(png.size(), 100000u);
    EXPECT_TRUE(isJpeg(read(ImageUpDownLoader::headCachePath + "N")));
    std::string error;
    auto back = ImageUpDownLoaderFiles::load(std::string(ImageUpDownLoaderFiles::kFilePrefix) + ImageUpDownLoader::imageCachePath + "N", &error);
    // An assertion that stops the test is needed here, because the next line dereferences the
    // result.
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width(), 3);
    EXPECT_FALSE(ImageUpDownLoaderFiles::load("file:///" + data / "missing", &error));
    EXPECT_NE(error.find("no file"), std::string::npos);
}

} // namespace
} // namespace imagetest
