/*
 * Checks the way in from the host application to the scripts. A named message is sent to the
 * object Bridge, its AndroidCall component handles it, and the handler forwards an event name with
 * text values to the script side. ScriptSpy records what arrives there and LogSpy what is logged.
 * Input that cannot be read must end as a log entry and not as a script call.
 */
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "core/Error.h"
#include "engine/object/Engine.h"
#include "engine/platform/HostMessages.h"
#include "engine/scene/SceneObject.h"
#include "platform/AndroidCall.h"

using namespace hearth;

namespace {

// The object has to carry the name Bridge because the messages are addressed by name. It is
// created afresh for each test, and the engine is reset afterwards.
struct AndroidCallTest : ::testing::Test {
    void SetUp() override { engine::SceneObject::New("Bridge")->AddComponent<platform::AndroidCall>(); }
    void TearDown() override { engine::Engine::instance().reset(); }
    // The host's way in: a named message to the object, delivered by the send-message mechanism.
    static bool host(const std::string& method, const std::string& arg) {
        return engine::HostMessages::send("Bridge", method, arg);
    }
};

// Builds the expected values as texts, since the table expects texts even where the JSON held a
// number.
core::Values texts(std::initializer_list<const char*> list) {
    core::Values v;
    for (const char* s : list) v.emplace_back(s);
    return v;
}

} // namespace

TEST_F(AndroidCallTest, EachCallInReachesMainCallWithItsValuesInOrder) {
    struct Case {
        const char* method;
        const char* arg;
        core::Values expected;
    };
    // For NotifyServer the members are found by name, so the token comes first whichever way the
    // JSON orders them. Numbers turn into text: 1001 becomes "1001" and -5 becomes "-5".
    const std::vector<Case> cases = {
        {"PayResult", "{\"code\":0,\"orderId\":\"A1\"}", texts({"RechargeResult", "{\"code\":0,\"orderId\":\"A1\"}"})},
        {"PayResult", "not even JSON", texts({"RechargeResult", "not even JSON"})}, // passed through unread
        {"Call", "OnShopClosed", texts({"OnShopClosed"})},                            // exactly one value
        {"NotifyServer", "{\"token\":\"t-1\",\"productId\":\"gem_10\"}", texts({"NotifyServerRechargeResult", "t-1", "gem_10"})},
        {"NotifyServer", "{\"productId\":\"gem_20\",\"token\":\"t-2\"}", texts({"NotifyServerRechargeResult", "t-2", "gem_20"})},
        {"NotifyServer", "{\"token\":\"t-3\",\"productId\":1001}", texts({"NotifyServerRechargeResult", "t-3", "1001"})},
        {"NotifyServer", "{\"token\":77,\"productId\":-5}", texts({"NotifyServerRechargeResult", "77", "-5"})},
        {"LoginResult", "{\"code\":0,\"loginType\":2}", texts({"LoginResult", "{\"code\":0,\"loginType\":2}"})},
    };
    for (const Case& c : cases) {
        // A new spy per row keeps the calls of one case out of the next, so exactly one call can
        // be demanded each time.
        test::ScriptSpy spy;
        ASSERT_TRUE(host(c.method, c.arg)) << c.method;
        const std::vector<core::Values> calls = spy.mainCalls();
        ASSERT_EQ(calls.size(), 1u) << c.method << " " << c.arg;
        const core::Values& got = calls[0];
        // The count must match before the loop, which indexes the expected values by the size of
        // what was received.
        ASSERT_EQ(got.size(), c.expected.size()) << c.method << " " << c.arg;
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_TRUE(got[i].isString()) << c.method << " value " << i;
            EXPECT_EQ(got[i].asText(), c.expected[i].asText()) << c.method << " value " << i;
        }
    }
}

TEST_F(AndroidCallTest, NotifyServerThatCannotBeReadReachesNoScript) {
    // The second row is valid JSON but an array, and gets the same message as text that is no JSON
    // at all. The last row shows that numbers are accepted in place of texts while true is not.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"no json", "NotifyServer: the argument is not a JSON object"},
        {"[\"t\",\"p\"]", "NotifyServer: the argument is not a JSON object"},
        {"{\"productId\":\"p\"}", "NotifyServer: the JSON object has no member \"token\""},
        {"{\"token\":\"t\"}", "NotifyServer: the JSON object has no member \"productId\""},
        {"{\"token\":true,\"productId\":\"p\"}", "NotifyServer: the member \"token\" is neither a text nor a number"},
    };
    for (const auto& [arg, message] : cases) {
        try {
            // Called directly, the reader throws, which lets the exact message be compared. The
            // same argument then goes through the message route, where the error must turn up in
            // the log.
            platform::AndroidCall::readNotify(arg);
            ADD_FAILURE() << "read " << arg;
        } catch (const core::Error& e) {
            EXPECT_EQ(e.what(), message);
        }
        // Through the host's way in: the handler's error is logged, and nothing reaches scripts.
        test::ScriptSpy spy;
        test::LogSpy log;
        host("NotifyServer", arg);
        EXPECT_TRUE(spy.calls.empty()) << arg;
        EXPECT_TRUE(log.contains(message)) << log.text();
    }
}

TEST_F(AndroidCallTest, LoginResultIsLoggedBeforeItIsForwardedWithSecretsMasked) {
    test::ScriptSpy spy;
    test::LogSpy log;
    std::string logAtCall;
    // Copies the log at the moment the script is called. The finished log could not show whether
    // the entry was written before or after the forwarding.
    host::HostServices::callFunction = [&](const std::string& name, const core::Values& args) -> std::optional<core::Values> {
        logAtCall = log.text();
        spy.calls.push_back({name, args});
        return core::Values{};
    };
    const std::string json = R"({"code":0,"loginType":3,"id":"p9","accessToken":"SECRET-abc"})";
    host("LoginResult", json);
    ASSERT_EQ(spy.mainCalls().size(), 1u);
    EXPECT_EQ(spy.mainCalls()[0][1].asText(), json) << "scripts get the result unchanged";
    EXPECT_NE(logAtCall.find("\"id\":\"p9\""), std::string::npos) << "written to the log first: " << logAtCall;
    // The token is kept out of the log but not out of the call: the script received the full JSON,
    // as checked above.
    EXPECT_EQ(log.text().find("SECRET-abc"), std::string::npos) << log.text();
}

TEST_F(AndroidCallTest, BeforeTheScriptHostRunsForwardedCallbacksAreDropped) {
    // No fake script side: the default one has no booted manager and calls nothing.
    EXPECT_TRUE(host("PayResult", "x"));
    EXPECT_TRUE(host("Call", "Event"));
}

TEST_F(AndroidCallTest, UploadHeadImageWithoutAnImageCacheIsAnErrorInTheLog) {
    test::ScriptSpy spy;
    test::LogSpy log;
    host("UploadHeadImage", "me.png");
    // The handler fails before it reaches the scripts, and the message names the file so that the
    // log tells which picture was not uploaded.
    EXPECT_TRUE(log.contains("UploadHeadImage: there is no image cache (ImageUpDownLoader) to upload me.png")) << log.text();
    EXPECT_TRUE(spy.calls.empty());
}

TEST_F(AndroidCallTest, AMethodNoComponentHasIsLoggedAndRefused) {
    test::LogSpy log;
    // Unlike a handler that fails, a method that no component has makes the send itself return
    // false.
    EXPECT_FALSE(host("NoSuchCallback", "x"));
    EXPECT_TRUE(log.contains("host message NoSuchCallback: no component of Bridge takes it")) << log.text();
}
