/*
 * Exercises the host application that takes the phone's place on a desktop: a sandbox store, a
 * login, a clipboard, a head picture and an install request, steered by settings. Calls go in
 * through DesktopHost::call with a method name, arguments and the kind of result wanted. Some
 * answers are returned directly; others are posted as messages to the AndroidCall receiver and
 * arrive when the message queue is drained. Tests therefore make the call, drain, and then look at
 * what the receiver wrote down.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "HostTestSupport.h"
#include "core/Error.h"
#include "engine/object/Engine.h"
#include "engine/platform/HostMessages.h"
#include "engine/platform/Settings.h"
#include "platform/DesktopHost.h"

using namespace hearth;
using Result = engine::HostActivity::Result;
namespace fs = std::filesystem;

namespace {

// Stands in for the AndroidCall object: writes down each message the host sends.
struct DesktopHostTest : ::testing::Test {
    std::vector<engine::HostMessage> got;
    fs::path dir;
    void SetUp() override {
        engine::Settings::clear();
        // Registers under the name that the host addresses. Returning true marks the message as
        // taken.
        engine::HostMessages::addReceiver("AndroidCall", [this](const std::string& method, const std::string& arg) {
            got.push_back({"AndroidCall", method, arg});
            return true;
        });
        // The process id keeps test processes that run side by side out of each other's folders,
        // and the removal clears what an earlier run with the same id left.
        dir = fs::path(testing::TempDir()) / ("desktop_host_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        engine::Settings::clear();
        engine::Engine::instance().reset();
        fs::remove_all(dir);
    }
    // Messages posted during a call arrive with the next drain, as a phone's host answers later.
    void deliver() { engine::HostMessages::drain(); }
};

nlohmann::json parsed(const std::string& s) { return nlohmann::json::parse(s); }

} // namespace

TEST_F(DesktopHostTest, ChargeAnswersPayResultThenNotifyServerAndQueryRepeatsTheUnconsumed) {
    platform::DesktopHost host;
    test::LogSpy log;
    host.call("charge", {R"({"productId":"gem_100","price":99})"}, Result::None);
    EXPECT_TRUE(got.empty()) << "nothing is delivered inside the call";
    deliver();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].method, "PayResult");
    // Compared as raw text, so the order of the members is checked along with their values. The
    // order id ends in 1 because this is the first purchase of a new host.
    EXPECT_EQ(got[0].arg, R"({"code":0,"productId":"gem_100","orderId":"SANDBOX.1"})");
    EXPECT_EQ(got[1].method, "NotifyServer");
    EXPECT_EQ(got[1].arg, R"({"token":"sandbox-token-1","productId":"gem_100"})") << "members in this order";
    // A numeric product id stays a number.
    host.call("charge", {R"({"productId":1001})"}, Result::None);
    deliver();
    // The record was not cleared, so the second purchase adds entries 2 and 3, and its
    // NotifyServer is at index 3.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(parsed(got[3].arg)["productId"], 1001);
    const std::string secondToken = parsed(got[3].arg)["token"];

    got.clear();
    // Consuming the first token removes that purchase. The query then repeats just the second,
    // with the token it was given at the time of the charge.
    host.call("consume", {std::string("sandbox-token-1")}, Result::None);
    host.call("query", {}, Result::None);
    deliver();
    ASSERT_EQ(got.size(), 1u) << "only the unconsumed purchase is announced again";
    EXPECT_EQ(parsed(got[0].arg)["token"], secondToken);
    EXPECT_FALSE(log.contains("sandbox-token")) << "no token in the log:\n" << log.text();
    EXPECT_TRUE(log.contains("host call charge(\"{\"productId\":\"gem_100\",\"price\":99}\")")) << log.text();
    // The token sandbox-token-1 has 15 characters; the log gives its length in place of its text,
    // while the charge argument above is logged in full.
    EXPECT_TRUE(log.contains("host call consume(<15 characters>)")) << log.text();
}

TEST_F(DesktopHostTest, StoreOutcomesFromTheSettings) {
    struct Case {
        const char* outcome;
        int code;
    };
    for (const Case& c : {Case{"fail", 1}, Case{"cancel", -1}}) {
        // Set before the host is built, and a new host is used for each outcome, so no purchase
        // carries over from the previous round.
        engine::Settings::set("desktop_store_outcome", c.outcome);
        platform::DesktopHost host;
        got.clear();
        host.call("charge", {R"({"productId":"p"})"}, Result::None);
        deliver();
        // A failed or cancelled purchase gives the PayResult alone, with code 1 or -1, and leaves
        // nothing in the store that a later query could announce.
        ASSERT_EQ(got.size(), 1u) << c.outcome << ": no NotifyServer for a purchase that did not go through";
        EXPECT_EQ(parsed(got[0].arg)["code"], c.code) << c.outcome;
        EXPECT_TRUE(host.store().unconsumed().empty());
    }
    engine::Settings::set("desktop_store_outcome", "success");
    platform::DesktopHost host;
    got.clear();
    // Even with the outcome set to success, an argument that cannot be parsed ends as a failure
    // with code 1 and no NotifyServer, and the call itself does not throw.
    host.call("charge", {std::string("not json")}, Result::None);
    deliver();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(parsed(got[0].arg)["code"], 1);
}

TEST_F(DesktopHostTest, LoginAnswersLoginResultFromTheSettings) {
    {
        platform::DesktopHost host;
        host.call("login", {std::int32_t{2}}, Result::None);
        deliver();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].method, "LoginResult");
        // With nothing configured the login succeeds as a default player. The loginType repeats
        // the integer passed to the call.
        EXPECT_EQ(got[0].arg, R"({"code":0,"loginType":2,"id":"desktop-player","nickname":"Player","avatar":""})");
    }
    engine::Settings::set("desktop_login_code", "1");
    engine::Settings::set("desktop_login_msg", "no network");
    platform::DesktopHost host;
    got.clear();
    host.call("login", {std::int32_t{3}}, Result::None);
    deliver();
    ASSERT_EQ(got.size(), 1u);
    // With a code other than 0 the answer carries the message and leaves out id, nickname and
    // avatar.
    EXPECT_EQ(got[0].arg, R"({"code":1,"loginType":3,"msg":"no network"})");
}

TEST_F(DesktopHostTest, ClipboardMetaDataAndPhoneInfo) {
    // The part after "desktop_meta." is the name that GetMetaData looks up.
    engine::Settings::set("desktop_meta.CHANNEL", "sandbox");
    engine::Settings::set("desktop_phone_info", R"({"model":"T1"})");
    platform::DesktopHost host;
    EXPECT_EQ(host.call("setClipboardContent", {std::string("invite-42")}, Result::Flag), core::Value(true));
    EXPECT_EQ(host.call("getClipboardContent", {}, Result::Text), core::Value("invite-42"));
    EXPECT_EQ(host.call("GetMetaData", {std::string("CHANNEL")}, Result::Text), core::Value("sandbox"));
    // A name without a setting gives nil, which the caller can tell apart from a value that was
    // set to an empty text.
    EXPECT_TRUE(host.call("GetMetaData", {std::string("UNSET")}, Result::Text).isNil());
    EXPECT_EQ(host.call("getPhoneInfo", {}, Result::Text), core::Value(R"({"model":"T1"})"));
}

TEST_F(DesktopHostTest, ChooseHeadCopiesTheConfiguredPictureThenAsksForTheUpload) {
    const fs::path picture = dir / "avatar.png";
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // picture is complete before the host copies it.
    std::ofstream(picture, std::ios::binary) << "PNGDATA";
    const fs::path heads = dir / "HeadCache";
    platform::DesktopHost quiet;
    // The folder is passed with a trailing slash, in the same form as the head cache path that
    // CallAndroid sends along.
    quiet.call("chooseHead", {std::int32_t{1}, heads.string() + "/"}, Result::None);
    deliver();
    EXPECT_TRUE(got.empty()) << "no picture configured: the player picked none";

    engine::Settings::set("desktop_head_picture", picture.string());
    platform::DesktopHost host;
    host.call("chooseHead", {std::int32_t{1}, heads.string() + "/"}, Result::None);
    // Checked before the drain: the copy is made during the call, so the file is in place by the
    // time the upload message arrives. The HeadCache folder did not exist before, so the host has
    // to create it.
    ASSERT_TRUE(fs::exists(heads / "avatar.png"));
    std::ifstream copied(heads / "avatar.png", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "PNGDATA");
    deliver();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "UploadHeadImage");
    // The message carries the bare file name, without the folder.
    EXPECT_EQ(got[0].arg, "avatar.png");
}

TEST_F(DesktopHostTest, InstallApkNeverRunsThePackage) {
    // An executable "package" that would leave a mark if anything ran it.
    const fs::path marker = dir / "ran";
    const fs::path apk = dir / "new.apk";
    // Run as a shell script, this would create the marker file. It is made executable below, so a
    // missing marker cannot be put down to missing permission.
    std::ofstream(apk) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    ::chmod(apk.c_str(), 0755);
    platform::DesktopHost host;
    test::LogSpy log;
    host.call("installApk", {apk.string()}, Result::None);
    EXPECT_FALSE(fs::exists(marker));
    ASSERT_FALSE(host.requests().empty());
    // The request is kept as the method name followed by the path, which is how a test can see it
    // without anything being installed.
    EXPECT_EQ(host.requests().back(), "installApk " + apk.string());
    EXPECT_TRUE(log.contains("installApk: recorded the request to install " + apk.string())) << log.text();
    try {
        // The path is checked for a file during the call, so a missing package raises at once and
        // does not end up as a posted message.
        host.call("installApk", {(dir / "missing.apk").string()}, Result::None);
        ADD_FAILURE() << "a missing package passed";
    } catch (const core::Error& e) {
        EXPECT_EQ(std::string(e.what()), "installApk: there is no package file " + (dir / "missing.apk").string());
    }
}

TEST_F(DesktopHostTest, UnknownMethodsWrongArgumentsAndWrongResultKindsRaise) {
    platform::DesktopHost host;
    // The rows cover an unknown name, a wrong type, a missing argument, and a result kind that
    // does not fit. The text "5" is not converted to an integer, and 2.5 is reported as a number.
    // In the last row the arguments fit, so the refusal comes from asking for a flag where the
    // method answers text.
    const std::vector<std::tuple<std::string, core::Values, Result, std::string>> cases = {
        {"fly", {}, Result::None, "the desktop host application has no method fly"},
        {"login", {std::string("5")}, Result::None, "host method login takes (int), got (text)"},
        {"chooseHead", {std::int32_t{1}}, Result::None, "host method chooseHead takes (int, text), got (int)"},
        {"charge", {2.5}, Result::None, "host method charge takes (text), got (number)"},
        {"getPhoneInfo", {}, Result::Flag, "host method getPhoneInfo answers text, not flag"},
    };
    for (const auto& [method, args, result, message] : cases) {
        try {
            host.call(method, args, result);
            ADD_FAILURE() << method << " passed";
        } catch (const core::Error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}
