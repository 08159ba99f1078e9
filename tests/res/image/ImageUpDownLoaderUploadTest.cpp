// The avatar upload: the file in the avatar folder goes out as a JPEG form field "image" named after the user,
// and only an answer whose code is the number 1 tells anyone the stored name.
#include "ImageUpDownLoaderTestSupport.h"

#include <vector>

namespace imagetest {
namespace {

// Adds to the image fixture a recorder for the script call that announces a stored avatar, a user
// id and a picture in the avatar folder.
class UploadTest : public ImageCacheTest {
protected:
    void SetUp() override {
        // The base must run first: it saves the original script function, which its TearDown puts
        // back, clears the user id and creates the loader that sets the folder paths used below.
        ImageCacheTest::SetUp();
        host::HostServices::callFunction = [this](const std::string& name, const core::Values& args) {
            // A call with another name or a different number of arguments is ignored, so it cannot
            // pass for an announcement.
            if (name == "UploadImageSuccess" && args.size() == 1) announced.push_back(args[0].asText());
            return std::optional<core::Values>();
        };
        res::Util::userId = "u42";
        auto picture = marker(12, 10);
        picture->setPixel(3, 3, core::Color{0, 1, 0, 1});
        // The source is a PNG, so a JPEG arriving at the peer shows that the picture was encoded
        // again before sending.
        write(ImageUpDownLoader::headCachePath + "pick.png", picture->encodePng());
    }
    // The upload's log messages in order.
    std::vector<std::string> uploadLines() const {
        std::vector<std::string> out;
        for (const std::string& m : log.messages()) {
            // Leaving out the first letter matches both "Upload" and "upload".
            if (m.find("pload") != std::string::npos) out.push_back(m);
        }
        return out;
    }
    std::vector<std::string> announced;
};

TEST_F(UploadTest, SuccessAnnouncesTheStoredName) {
    ImageUpDownLoader::upload_url = url("/upload");
    loader->UploadImage("pick.png");
    ASSERT_TRUE(framesUntil([&] { return !announced.empty(); }));
    // The user id and an underscore go before the file name, giving "u42_pick.png". The announced
    // name is the one from the peer's answer, which puts "stored_" in front of that.
    EXPECT_EQ(announced, std::vector<std::string>{"stored_u42_pick.png"});
    const auto lines = uploadLines();
    // The lines below index up to 5, so fewer than six messages must stop the test here.
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Upload Image");
    EXPECT_EQ(lines[1], "Upload Image File :pick.png");
    EXPECT_EQ(lines[2], "Upload Image Co");
    EXPECT_EQ(lines[3], "UploadImageCo Start");
    EXPECT_EQ(lines[4], "upload image url: " + url("/upload"));
    EXPECT_EQ(lines[5].rfind("Upload Image result{", 0), 0u) << lines[5];
    // The peer describes the field it received: a JPEG under the user's file name.
    EXPECT_NE(lines[5].find("\"is_jpeg\": true"), std::string::npos) << lines[5];
    EXPECT_NE(lines[5].find("\"filename\": \"u42_pick.png\""), std::string::npos) << lines[5];
    EXPECT_NE(lines[5].find("\"content_type\": \"image/jpeg\""), std::string::npos) << lines[5];
    for (const auto& line : log.lines()) EXPECT_EQ(line.level, core::LogLevel::Info) << line.text;
}

// Neither an answer that is no success nor a failed request may reach the script. The first three
// cases log the answer's text, the last two an upload error.
TEST_F(UploadTest, OtherAnswersCallNothing) {
    struct Case {
        std::string path, logged;
    };
    const Case cases[] = {
        {"/upload?answer=text", "Upload Image result{"},
        {"/upload?answer=error", "Upload Image result{"},
        {"/upload?answer=notjson", "Upload Image result<html>this is not JSON</html>"},
        {"/status/500", "upload image upload err"},
        {"/close", "upload image upload err"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ImageUpDownLoader::upload_url = url(c.path);
        loader->UploadImage("pick.png");
        ASSERT_TRUE(framesUntil([&] { return log.contains(c.logged); }));
        // The log line may come before the routine ends, so the remaining frames give a wrong
        // announcement time to appear.
        ASSERT_TRUE(framesUntilIdle());
        EXPECT_TRUE(announced.empty());
    }
    // Failed uploads are logged at Info level, unlike failed downloads, which are errors.
    for (const auto& line : log.lines()) EXPECT_EQ(line.level, core::LogLevel::Info) << line.text;
}

// SetUp leaves upload_url empty, and the picture itself is good, so the error comes from the
// missing address.
TEST_F(UploadTest, NoUploadAddressIsAnUploadError) {
    loader->UploadImage("pick.png");
    ASSERT_TRUE(framesUntil([&] { return log.contains("upload image upload err"); }));
    EXPECT_TRUE(announced.empty());
}

TEST_F(UploadTest, MissingFileStopsAfterTheFirstLine) {
    ImageUpDownLoader::upload_url = url("/upload");
    loader->UploadImage("absent.png");
    // There is no later message to wait for, so a few frames give a routine started by mistake the
    // chance to log or send something.
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(uploadLines(), std::vector<std::string>{"Upload Image"});
    EXPECT_EQ(res::HttpTransport::current().pending(), 0u);
}

// Unlike a missing file, this one exists but cannot be decoded. The upload must end with the load
// error before its start line is logged and before a request is made.
TEST_F(UploadTest, UnreadablePictureIsALoadError) {
    ImageUpDownLoader::upload_url = url("/upload");
    write(ImageUpDownLoader::headCachePath + "junk.png", "not a picture at all");
    loader->UploadImage("junk.png");
    ASSERT_TRUE(framesUntil([&] { return log.contains("upload image load err"); }));
    EXPECT_EQ(res::HttpTransport::current().pending(), 0u);
    EXPECT_FALSE(log.contains("UploadImageCo Start"));
}

} // namespace
} // namespace imagetest
