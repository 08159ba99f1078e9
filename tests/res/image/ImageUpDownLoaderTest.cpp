// Showing pictures: the download, the disk and memory caches, the placeholder of avatars, and the faults that
// must leave a widget as it was.
#include "ImageUpDownLoaderTestSupport.h"

namespace imagetest {
namespace {

TEST(ImageUrl, EscapesAndPrefix) {
    struct Case {
        std::string prefix, name, expected;
    };
    const Case cases[] = {
        {"http://cdn/img/", "a.png", "http://cdn/img/a.png"},
        {"http://cdn/img/", "https://other/b.png", "https://other/b.png"},
        {"http://cdn/img/", "http://other/b.png", "http://other/b.png"},
        {"http://cdn/img/", "HTTP://other/b.png", "http://cdn/img/HTTP://other/b.png"}, // the test is exact, lower case
        {"http://cdn/img/", "", "http://cdn/img/"},
        {"", "a.png", "a.png"},
        {"", "https://x/q?a=1\\u0026b=2", "https://x/q?a=1&b=2"},
        {"", "https://x/\\u003ctag\\u003e\\u0026\\u0026", "https://x/<tag>&&"},
        {"P/", "\\u0026x", "P/&x"},
        {"", "https://x/\\u0041", "https://x/\\u0041"}, // only the three escapes are replaced
    };
    for (const Case& c : cases) {
        ImageUpDownLoader::download_url = c.prefix;
        EXPECT_EQ(ImageUpDownLoader::GetImageUrl(c.name), c.expected) << c.prefix << " + " << c.name;
    }
    // download_url is static and this test has no fixture to reset it, so the last prefix would
    // otherwise stay set for whatever runs next.
    ImageUpDownLoader::download_url.clear();
}

TEST_F(ImageCacheTest, CreationSetsInstanceAndFolders) {
    EXPECT_EQ(ImageUpDownLoader::instance(), loader);
    const std::string root = engine::Application::persistentDataPath();
    EXPECT_EQ(ImageUpDownLoader::imageCachePath, root + "/ImageCache/");
    EXPECT_EQ(ImageUpDownLoader::headCachePath, root + "/HeadCache/");
    EXPECT_TRUE(fs::is_directory(ImageUpDownLoader::imageCachePath));
    EXPECT_TRUE(fs::is_directory(ImageUpDownLoader::headCachePath));
    auto* later = engine::SceneObject::New("Images2")->AddComponent<ImageUpDownLoader>();
    // The newest component takes over as the instance, although the fixture's loader still exists.
    EXPECT_EQ(ImageUpDownLoader::instance(), later);
    engine::LifeCycle::DestroyImmediate(&later->sceneObject());
    // Destroying the current instance leaves null; the earlier loader does not become the instance
    // again.
    EXPECT_EQ(ImageUpDownLoader::instance(), nullptr);
}

TEST_F(ImageCacheTest, DownloadShowsCachesAsPngAndKeepsInMemory) {
    // The query belongs to the address, so it is part of the memory key and of the hash that names
    // the file. It also tells the peer which size to send, here 5 by 3.
    const std::string address = url("/image.png?w=5&h=3");
    loader->SetImageAsync(raw, address, true);
    EXPECT_EQ(raw->texture(), nullptr) << "the widget keeps what it showed until the picture arrives";
    ASSERT_TRUE(framesUntil([&] { return raw->texture() != nullptr; }));
    EXPECT_EQ(raw->texture()->width(), 5);
    EXPECT_EQ(raw->texture()->height(), 3);
    EXPECT_EQ(raw->rectTransform()->sizeDelta().x, 5) << "sized natively";
    EXPECT_EQ(raw->rectTransform()->sizeDelta().y, 3);
    EXPECT_TRUE(isPng(read(imageFile(address))));
    // This must stop the test on failure and come before the lookup below, since operator[] would
    // insert a null entry for a missing key.
    ASSERT_EQ(loader->imageTextureCache.count(address), 1u);
    EXPECT_EQ(loader->imageTextureCache[address], raw->texture());
    EXPECT_TRUE(loader->headTextureCache.empty());

    // Once shown, the same address is served from memory within the call, with no request.
    auto* second = newWidget("Second");
    // The size before the call is the reference, so the check does not depend on the default size
    // of a new widget.
    const core::Vector2 unsized = second->rectTransform()->sizeDelta();
    loader->SetImageAsync(second, address, false);
    EXPECT_EQ(second->texture(), raw->texture());
    // No frame has run since the call, so a request started by it would still be counted here.
    EXPECT_EQ(res::HttpTransport::current().pending(), 0u);
    EXPECT_EQ(second->rectTransform()->sizeDelta().x, unsized.x) << "not sized when not asked";
}

// The caches are keyed by the full address after the prefix is added, not by the short name the
// caller passed. The file is named by the hash of that same full address.
TEST_F(ImageCacheTest, RelativeNamesGetThePrefix) {
    ImageUpDownLoader::download_url = url("/");
    loader->SetImageAsync(raw, "image.jpg?w=16&h=8", false);
    ASSERT_TRUE(framesUntil([&] { return raw->texture() != nullptr; }));
    EXPECT_EQ(raw->texture()->width(), 16);
    EXPECT_TRUE(loader->imageTextureCache.count(url("/image.jpg?w=16&h=8")));
    EXPECT_TRUE(isPng(read(imageFile(url("/image.jpg?w=16&h=8"))))) << "general images are stored as PNG";
}

// The picture is put on disk under the hash of an address that was not downloaded, so what the
// widget shows can come only from the file. Loading it also fills the memory cache.
TEST_F(ImageCacheTest, CacheFileIsLoadedInALaterFrameWithoutRequest) {
    const std::string address = url("/never-asked.png");
    auto picture = marker(7, 4);
    // One coloured pixel shows that the content survives saving and loading, not just the
    // dimensions.
    picture->setPixel(0, 0, core::Color{1, 0, 0, 1});
    ImageUpDownLoader::SaveImage(*picture, res::Util::GetHash(address), false);
    loader->SetImageAsync(raw, address, false);
    EXPECT_EQ(res::HttpTransport::current().pending(), 0u) << "a cached file needs no download";
    EXPECT_EQ(raw->texture(), nullptr) << "the file request completes in a later frame";
    ASSERT_TRUE(framesUntil([&] { return raw->texture() != nullptr; }));
    EXPECT_EQ(raw->texture()->width(), 7);
    EXPECT_EQ(raw->texture()->getPixel(0, 0).r, 1.0f);
    EXPECT_EQ(loader->imageTextureCache.count(address), 1u);
}

TEST_F(ImageCacheTest, HeadShowsPlaceholderFirstAndCachesAsJpeg) {
    // The placeholder is 9 by 9 and the avatar 6 by 4, so the width alone tells which of the two
    // the widget shows.
    loader->headPlaceHolder = marker(9, 9);
    const std::string address = url("/image.png?w=6&h=4");
    loader->SetHeadAsync(raw, address, true);
    EXPECT_EQ(raw->texture(), loader->headPlaceHolder);
    EXPECT_EQ(raw->rectTransform()->sizeDelta().x, 9) << "the placeholder is sized natively too";
    // Waiting for a texture that is not null would end at once, because the placeholder is already
    // there. The wait is for a change away from it.
    ASSERT_TRUE(framesUntil([&] { return raw->texture() != loader->headPlaceHolder; }));
    EXPECT_EQ(raw->texture()->width(), 6);
    EXPECT_TRUE(isJpeg(read(headFile(address))));
    EXPECT_TRUE(loader->headTextureCache.count(address));

    // From memory within the call, and still the placeholder first.
    auto* second = newWidget("Second");
    second->setTexture(marker());
    loader->SetHeadAsync(second, address, false);
    // No frame runs between the call and this check, so the avatar must have come from memory.
    EXPECT_EQ(second->texture(), loader->headTextureCache[address]);

    // The same address as a general image is a second entry in the other folder, as PNG.
    auto* third = newWidget("Third");
    // The memory hit in the head cache must not serve this call. The general image is fetched
    // separately and gets its own texture, which the last check compares.
    loader->SetImageAsync(third, address, false);
    ASSERT_TRUE(framesUntil([&] { return third->texture() != nullptr; }));
    EXPECT_TRUE(isPng(read(imageFile(address))));
    EXPECT_TRUE(isJpeg(read(headFile(address))));
    EXPECT_NE(loader->imageTextureCache[address], loader->headTextureCache[address]);
}

TEST_F(ImageCacheTest, HeadPlaceholderShowsEvenWhenTheAvatarIsInMemory) {
    // The placeholder goes in first, then the memory hit replaces it within the same call: what the widget
    // ends with is the avatar, and a null placeholder still clears what it showed before.
    const std::string address = url("/image.png?w=2&h=2");
    auto avatar = marker(3, 3);
    loader->headTextureCache[address] = avatar;
    // The avatar is on disk as well as in memory. Comparing the texture pointer below shows that
    // the memory entry was used, since decoding the file would create another texture.
    ImageUpDownLoader::SaveImage(*avatar, res::Util::GetHash(address), true);
    raw->setTexture(marker());
    loader->SetHeadAsync(raw, address, false);
    EXPECT_EQ(raw->texture(), avatar);

    auto* later = newWidget("Later");
    later->setTexture(marker());
    loader->headPlaceHolder = marker(5, 5);
    // The answer is held back for 0.2 seconds and no frame runs before the check, so the
    // placeholder must still be showing.
    loader->SetHeadAsync(later, url("/slow?delay=0.2"), false);
    EXPECT_EQ(later->texture(), loader->headPlaceHolder);
}

// The memory cache is filled when a download ends, so a second call made before that finds nothing
// and starts its own request. Both end under the same key, which leaves one entry and one file.
TEST_F(ImageCacheTest, TwoRequestsBeforeTheFirstEndsBothDownload) {
    const std::string address = url("/image.png?w=3&h=3");
    auto* other = newWidget("Other");
    loader->SetImageAsync(raw, address, false);
    loader->SetImageAsync(other, address, false);
    EXPECT_EQ(res::HttpTransport::current().pending(), 2u);
    ASSERT_TRUE(framesUntil([&] { return raw->texture() && other->texture(); }));
    EXPECT_NE(raw->texture(), other->texture()) << "each download decodes its own texture";
    EXPECT_TRUE(isPng(read(imageFile(address))));
    EXPECT_EQ(loader->imageTextureCache.size(), 1u);
}

// A download that fails must change neither texture, size, disk nor memory. Native sizing is
// requested on purpose, so a resize made before the picture is accepted would show up.
TEST_F(ImageCacheTest, FaultsLeaveTheWidgetAndCachesUnchangedAndLogFailedRequests) {
    struct Case {
        std::string path, logged; // logged empty: an answer that decodes to nothing passes without a word
    };
    const Case cases[] = {
        {"/image-huge.png", "9000x9000"},
        {"/image-huge.jpg", "9000x9000"},
        {"/image-broken.png", ""},
        {"/status/404?reason=Gone", "HTTP 404 Gone"},
        {"/bytes?size=64", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string address = url(c.path);
        auto before = marker();
        raw->setTexture(before);
        const core::Vector2 size = raw->rectTransform()->sizeDelta();
        loader->SetImageAsync(raw, address, true);
        // Reaching zero pending requests is not enough, since the routine may still have to handle
        // the answer. The helper runs two more frames before the checks.
        ASSERT_TRUE(framesUntilIdle());
        EXPECT_EQ(raw->texture(), before);
        EXPECT_EQ(raw->rectTransform()->sizeDelta().x, size.x);
        EXPECT_FALSE(fs::exists(imageFile(address)));
        EXPECT_EQ(loader->imageTextureCache.count(address), 0u);
        bool logged = false, named = false;
        // The query is cut off because the log line carries the address without it:
        // "/status/404?reason=Gone" is looked for as "/status/404". A path without a query stays
        // whole, as find then returns npos.
        const std::string where = "; url:" + url(c.path.substr(0, c.path.find('?')));
        for (const auto& line : log.lines()) {
            // Level, prefix, reason and address must all be found in one line, so parts spread
            // over several messages do not count.
            logged = logged || (line.level == core::LogLevel::Error && line.text.find("DownloadImage error:") != std::string::npos &&
                                line.text.find(c.logged) != std::string::npos && line.text.find("; url:") != std::string::npos);
            named = named || line.text.find(where) != std::string::npos;
        }
        if (c.logged.empty())
            EXPECT_FALSE(named) << "an answer that is no picture is logged";
        else
            EXPECT_TRUE(logged);
    }
}

// The cap must hold with or without an announced length, and also for files already in the cache
// folder.
TEST_F(ImageCacheTest, AnswersLargerThanThePictureCapAreRefused) {
    res::HttpTransportSettings small;
    // The limit is lowered to 1000 bytes so that small answers exceed it. SetUp configures default
    // settings again for the next test.
    small.maxImageBytes = 1000;
    res::HttpTransport::configure(small);
    // Announced, chunked and ended by closing: the cap holds for all three.
    for (const std::string& path : {"/image.png?w=300&h=300", "/chunked?size=5000", "/nolength?size=5000"}) {
        SCOPED_TRACE(path);
        const std::string address = url(path);
        auto before = marker();
        raw->setTexture(before);
        loader->SetImageAsync(raw, address, false);
        ASSERT_TRUE(framesUntilIdle());
        EXPECT_EQ(raw->texture(), before);
        EXPECT_FALSE(fs::exists(imageFile(address)));
        // The address is compared in its redacted form, because that is how the log writes it.
        EXPECT_TRUE(log.contains("; url:" + res::HttpTransport::redactUrl(address)));
    }
    // A cached file over the cap is refused the same way, before it is decoded.
    const std::string address = url("/cached/large");
    // The 2000 zero bytes put the file above the cap of 1000 however well the picture compresses.
    // The bytes in front are a proper PNG, so the refusal is about size and not content.
    write(imageFile(address), marker(300, 300)->encodePng() + std::string(2000, '\0'));
    auto before = marker();
    raw->setTexture(before);
    loader->SetImageAsync(raw, address, false);
    ASSERT_TRUE(framesUntilIdle());
    EXPECT_EQ(raw->texture(), before);
    EXPECT_TRUE(log.contains("more than the picture cap of 1000"));
}

// The first address has a port where nothing listens. The second stays a bare name because
// download_url is empty, so it is not an address a request can be sent to. Both must end in the
// same kind of log line.
TEST_F(ImageCacheTest, UnreachableOrMalformedAddressesLog) {
    for (const std::string& address : {"http://127.0.0.1:" + std::to_string(hearth::testing::http::closedPort()) + "/a.png",
                                       std::string("a.png")}) {
        SCOPED_TRACE(address);
        loader->SetImageAsync(raw, address, false);
        ASSERT_TRUE(framesUntilIdle());
        EXPECT_EQ(raw->texture(), nullptr);
        EXPECT_TRUE(log.contains("DownloadImage error:"));
        EXPECT_TRUE(log.contains("; url:" + address));
    }
}

// A bad cache file is reported as a local load error, with the reason, and must not enter the
// memory cache.
TEST_F(ImageCacheTest, BadCacheFilesLeaveTheWidgetUnchanged) {
    struct Case {
        std::string name, bytes, logged;
    };
    // A PNG header that declares 9000x9000 pixels.
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIHDR", 8) +
                      std::string("\0\0\x23\x28\0\0\x23\x28", 8) + std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');
    // The huge file declares 0x2328, which is 9000, for both width and height but holds no pixel
    // data. The logged size can therefore come only from its header.
    const Case cases[] = {
        {"junk", "this is no picture", "is no picture"},
        {"huge", png, "9000x9000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The address serves only to name the cache file: its hash is the name under which the bad
        // bytes are written.
        const std::string address = url("/cached/" + c.name);
        write(imageFile(address), c.bytes);
        auto before = marker();
        raw->setTexture(before);
        loader->SetImageAsync(raw, address, false);
        ASSERT_TRUE(framesUntilIdle());
        EXPECT_EQ(raw->texture(), before);
        EXPECT_EQ(loader->imageTextureCache.count(address), 0u);
        EXPECT_TRUE(log.contains("Load Local Image error:"));
        EXPECT_TRUE(log.contains(c.logged));
    }
}

TEST_F(ImageCacheTest, DestroyedWidgetIsSkippedButThePictureIsCached) {
    const std::string address = url("/image.png?w=4&h=4");
    loader->SetImageAsync(raw, address, true);
    // The widget goes while the request is running, so the routine must notice that its target is
    // gone before setting a texture or a size. The raw pointer must not be used after this line.
    engine::LifeCycle::DestroyImmediate(&raw->sceneObject());
    ASSERT_TRUE(framesUntil([&] { return loader->imageTextureCache.count(address) == 1; }));
    // No further frame runs before this read, so the file must be written by the time the memory
    // entry is seen.
    EXPECT_TRUE(isPng(read(imageFile(address))));
}

// Destroying the component ends the download as a cancellation, not as a failure: the request is
// released, the widget stays empty and no download error is logged.
TEST_F(ImageCacheTest, DestroyedComponentStopsItsRoutinesAndEmptiesItsCaches) {
    loader->imageTextureCache["x"] = marker();
    // The delay of 0.3 seconds keeps the request running until the component is destroyed, which
    // the pending count confirms.
    loader->SetImageAsync(raw, url("/slow?delay=0.3"), false);
    EXPECT_EQ(res::HttpTransport::current().pending(), 1u);
    engine::LifeCycle::DestroyImmediate(&loader->sceneObject());
    EXPECT_TRUE(loader->imageTextureCache.empty()) << "ClearAllCache runs on destroy";
    ASSERT_TRUE(framesUntilIdle()) << "the routine's request was released";
    EXPECT_EQ(raw->texture(), nullptr);
    EXPECT_FALSE(log.contains("DownloadImage error:"));
}

} // namespace
} // namespace imagetest
