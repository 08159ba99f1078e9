/*
 * Checks that a session recording keeps secret settings out of its text, that its file is private
 * to its owner, and that two ways of writing a data line agree. The secrets come from the
 * process-wide engine settings, so a test sets them before it collects secrets or builds a
 * recorder, and clears them so they cannot leak into the next test. What a recorder wrote is read
 * back from disk only after the recorder has gone out of scope.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/session/Recorder.h"
#include "engine/platform/Settings.h"
#include "net/crypto/Base64.h"

namespace hearth::app::session {
namespace {

TEST(Recorder, MasksEverySecretSettingByNameAndOnlyThose) {
    engine::Settings::clear();
    engine::Settings::set("xxtea_key", "k3y-value-1");
    engine::Settings::set("login_token", "tok-abcdef");
    engine::Settings::set("advert_app_key", "ad-key-xyz-longer");
    engine::Settings::set("server_url", "ws://127.0.0.1:5/"); // not secret by name
    engine::Settings::set("bot_key", "1");                    // too short to mask
    const Recorder::Secrets secrets = Recorder::secretSettings();
    // The collected secrets must stand on their own: the settings are emptied here, before the
    // masking below.
    engine::Settings::clear();
    EXPECT_EQ(secrets.size(), 3u);
    EXPECT_EQ(Recorder::mask("a k3y-value-1 b tok-abcdef tok-abcdef ws://127.0.0.1:5/ 1", secrets),
              "a [secret xxtea_key] b [secret login_token] [secret login_token] ws://127.0.0.1:5/ 1");
    // Bytes are masked before they are encoded, so the secret cannot hide in the Base64 text.
    EXPECT_EQ(net::Base64::decode(Recorder::encodeBytes(std::string("\x01tok-abcdef\x02", 12), secrets)),
              "\x01[secret login_token]\x02");
}

TEST(Recorder, TheFileIsTheOwnersOnlyEvenWhenItExisted) {
    const std::string path = (std::filesystem::temp_directory_path() / ("hearth-rec-" + std::to_string(::getpid()))).string();
    // The old text is readable by everyone at first, so the test covers both emptying an existing
    // file and tightening its mode.
    std::ofstream(path) << "older text that must go";
    ::chmod(path.c_str(), 0644);
    {
        // The inner scope destroys the recorder, so its lines are on disk before they are read.
        Recorder r(path, 0x1234, 0.02);
        r.write("ws.open", {{"conn", 1}});
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The seed is written as 16 hex digits, so 0x1234 becomes 0000000000001234, and an incoming
    // line carries no "out" member.
    EXPECT_EQ(text.str(), "{\"dt\":0.02,\"format\":\"hearth-session\",\"masked\":[],\"seed\":\"0000000000001234\",\"version\":1}\n"
                          "{\"ch\":\"ws.open\",\"conn\":1,\"f\":0}\n");
    std::filesystem::remove(path);
}

// The direct line of a frame is the very line the general writer makes, masking included.
TEST(Recorder, AFramesDirectLineIsTheGeneralOne) {
    engine::Settings::clear();
    engine::Settings::set("login_token", "tok-abcdef");
    const std::string dir = (std::filesystem::temp_directory_path() / ("hearth-rec-lines-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    // The explicit length keeps the NUL bytes, which would otherwise end the string early.
    const std::string payload = std::string("\xfc\xb2 tok-abcdef \0\x01", 17);
    for (const bool out : {false, true}) {
        {
            Recorder general(dir + "/general", 1, std::nullopt), direct(dir + "/direct", 1, std::nullopt);
            general.write("ws.send", {{"conn", 3}, {"data", general.bytes(payload)}}, out);
            direct.writeData("ws.send", 3, payload, out);
        }
        auto read = [](const std::string& p) {
            std::ifstream in(p);
            std::stringstream t;
            t << in.rdbuf();
            return t.str();
        };
        EXPECT_EQ(read(dir + "/direct"), read(dir + "/general")) << "out " << out;
        EXPECT_EQ(read(dir + "/direct").find("tok-abcdef"), std::string::npos);
    }
    engine::Settings::clear();
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace hearth::app::session
