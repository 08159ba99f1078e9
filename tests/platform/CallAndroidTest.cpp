/*
 * Checks the way out from scripts to the host application. A script calls a static method of
 * CallAndroid, which looks up the host activity, calls one named host method with typed arguments
 * and checks the kind of the answer. RecordingHost stands in for the activity: it notes each call
 * and replies from a table of answers. Because the activity is looked up once and then kept in a
 * static, each test has to forget it before installing its own host. The end of the file covers
 * static values that scripts can read or write.
 */
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "core/Error.h"
#include "core/TypeRegistry.h"
#include "engine/object/Engine.h"
#include "engine/platform/HostBridge.h"
#include "platform/AndroidCall.h"
#include "platform/CallAndroid.h"
#include "res/image/ImageUpDownLoader.h"
#include "res/util/AndroidChannel.h"
#include "res/util/Util.h"

using namespace hearth;
using platform::CallAndroid;
using Result = engine::HostActivity::Result;

namespace {

struct CallAndroidTest : ::testing::Test {
    std::shared_ptr<test::RecordingHost> host = std::make_shared<test::RecordingHost>();
    void SetUp() override {
        // Must come before the first call of a test; otherwise CallAndroid would go on using the
        // host that an earlier test left behind.
        CallAndroid::forgetActivity();
        engine::HostBridge::install(host);
        // An empty value means that the method exists and answers nothing. A method without an
        // entry counts as missing and raises an error, which a later test uses by erasing one.
        for (const char* m : {"charge", "consume", "query", "gamePause", "doExit", "doBeforeExit", "doRestart", "login",
                              "logout", "chooseHead", "installApk", "openGooglePlay"})
            host->answers[m] = core::Value();
        host->answers["GetMetaData"] = core::Value("meta-value");
        host->answers["getClipboardContent"] = core::Value("copied");
        host->answers["getPhoneInfo"] = core::Value("{\"model\":\"X\"}");
        host->answers["setClipboardContent"] = core::Value(true);
    }
    void TearDown() override {
        CallAndroid::forgetActivity();
        // The path is static and one test sets it, so it is cleared here to keep it out of the
        // others.
        res::ImageUpDownLoader::headCachePath.clear();
        engine::Engine::instance().reset();
    }
};

// The script-visible static member of a class, called with `args`.
core::Value callStatic(const std::string& cls, const std::string& name, core::Values args) {
    const core::ClassInfo* c = core::TypeRegistry::instance().find(cls);
    if (!c) throw core::Error("no class " + cls);
    const core::MethodGroup* g = c->findStatic(name);
    if (!g) throw core::Error("no static method " + cls + "." + name);
    // The null stands for the object, which a static method does not have.
    return g->call(nullptr, args.data(), args.size());
}

} // namespace

TEST_F(CallAndroidTest, EveryOperationCallsItsHostMethodWithTypedArguments) {
    res::ImageUpDownLoader::headCachePath = "/data/HeadCache/";
    struct Case {
        const char* operation;
        core::Values scriptArgs;
        const char* method;
        core::Values hostArgs;
        Result result;
    };
    // Scripts pass numbers as doubles, and the host must receive integers: Login with 2.0 arrives
    // as the int 2. ChooseHead gets one script argument but sends two, adding the head cache path
    // set above.
    const std::vector<Case> cases = {
        {"Charge", {"{\"productId\":\"p1\"}"}, "charge", {"{\"productId\":\"p1\"}"}, Result::None},
        {"Consume", {"tok"}, "consume", {"tok"}, Result::None},
        {"Query", {}, "query", {}, Result::None},
        {"GamePause", {}, "gamePause", {}, Result::None},
        {"doExit", {}, "doExit", {}, Result::None},
        {"doBeforeExit", {}, "doBeforeExit", {}, Result::None},
        {"doRestart", {}, "doRestart", {}, Result::None},
        {"GetMetaData", {"CHANNEL"}, "GetMetaData", {"CHANNEL"}, Result::Text},
        {"Login", {2.0}, "login", {std::int32_t{2}}, Result::None},
        {"Logout", {5.0}, "logout", {std::int32_t{5}}, Result::None},
        {"SetClipboardContent", {"hi"}, "setClipboardContent", {"hi"}, Result::Flag},
        {"GetClipboardContent", {}, "getClipboardContent", {}, Result::Text},
        {"ChooseHead", {3.0}, "chooseHead", {std::int32_t{3}, "/data/HeadCache/"}, Result::None},
        {"GetPhoneInfo", {}, "getPhoneInfo", {}, Result::Text},
        {"InstallNewVersion", {"/d/new.apk"}, "installApk", {"/d/new.apk"}, Result::None},
        {"OpenGooglePlay", {}, "openGooglePlay", {}, Result::None},
    };
    for (const Case& c : cases) {
        host->calls.clear();
        callStatic("CallAndroid", c.operation, c.scriptArgs);
        // Stops the test before the first element is read if the operation reached no host method,
        // or more than one.
        ASSERT_EQ(host->calls.size(), 1u) << c.operation;
        const auto& call = host->calls[0];
        EXPECT_EQ(call.method, c.method) << c.operation;
        EXPECT_EQ(call.result, c.result) << c.operation;
        ASSERT_EQ(call.args.size(), c.hostArgs.size()) << c.operation;
        for (std::size_t i = 0; i < call.args.size(); ++i) {
            // The kind is compared apart from the value, so that a double 2.0 arriving where the
            // int 2 is expected is reported as such.
            EXPECT_EQ(call.args[i].kind(), c.hostArgs[i].kind()) << c.operation << " argument " << i;
            EXPECT_EQ(call.args[i], c.hostArgs[i]) << c.operation << " argument " << i;
        }
    }
}

TEST_F(CallAndroidTest, AnswersReachTheCaller) {
    EXPECT_EQ(callStatic("CallAndroid", "GetMetaData", {"K"}), core::Value("meta-value"));
    EXPECT_EQ(callStatic("CallAndroid", "GetClipboardContent", {}), core::Value("copied"));
    EXPECT_EQ(callStatic("CallAndroid", "SetClipboardContent", {"x"}), core::Value(true));
    EXPECT_EQ(callStatic("CallAndroid", "GetPhoneInfo", {}), core::Value("{\"model\":\"X\"}"));
    // The utility service's forwards go the same way; "nothing" from the host is the empty text there.
    EXPECT_EQ(callStatic("Util", "GetClipboardContent", {}), core::Value("copied"));
    EXPECT_EQ(callStatic("Util", "SetClipboardContent", {"y"}), core::Value(true));
    EXPECT_EQ(host->calls.back().method, "setClipboardContent");
    // From here on the host answers nothing. Util turns that into an empty text, while CallAndroid
    // hands the nil on to the script.
    host->answers["getClipboardContent"] = core::Value();
    EXPECT_EQ(res::Util::GetClipboardContent(), "");
    EXPECT_TRUE(callStatic("CallAndroid", "GetClipboardContent", {}).isNil());
}

TEST_F(CallAndroidTest, TheHostActivityIsAskedForOnceAndKept) {
    // The counter runs on across tests, so the difference is what counts: three operations, one
    // lookup.
    const int before = engine::HostBridge::lookups();
    CallAndroid::Query();
    CallAndroid::GamePause();
    CallAndroid::Charge("{}");
    EXPECT_EQ(engine::HostBridge::lookups() - before, 1);
    EXPECT_EQ(CallAndroid::jo, host);
    // Another host installed later does not replace the one already taken.
    auto other = std::make_shared<test::RecordingHost>();
    engine::HostBridge::install(other);
    CallAndroid::Query();
    EXPECT_TRUE(other->calls.empty());
    // The object given to scripts is the activity that was kept, not the one installed last.
    EXPECT_EQ(callStatic("CallAndroid", "GetAndroidJavaObject", {}).asObject(), host.get());
}

TEST_F(CallAndroidTest, HostFailuresAndWrongAnswersRaiseInTheCaller) {
    // Without its entry the method is unknown to the host, and the error has to reach the caller
    // instead of passing as an empty answer.
    host->answers.erase("query");
    try {
        CallAndroid::Query();
        ADD_FAILURE() << "a missing host method passed";
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "the host application has no method query");
    }
    // The host does answer this time, but with a number. GetPhoneInfo asks for a text, so the
    // mismatch raises instead of being converted.
    host->answers["getPhoneInfo"] = core::Value(12);
    try {
        CallAndroid::GetPhoneInfo();
        ADD_FAILURE() << "a number passed as a text";
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "host method getPhoneInfo answered something other than a text");
    }
    // The same rule for a flag: the text "yes" is not taken as true.
    host->answers["setClipboardContent"] = core::Value("yes");
    EXPECT_THROW(CallAndroid::SetClipboardContent("x"), core::Error);
    // A script passing a text where the host takes an integer is refused before the host is called.
    host->calls.clear();
    EXPECT_THROW(callStatic("CallAndroid", "Login", {"five"}), std::exception);
    // An empty record proves that the argument was rejected during the script call, before
    // anything had an effect on the host.
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(CallAndroidTest, TheChannelIsGooglePlayUntilTheUtilityServiceReplacesIt) {
    EXPECT_EQ(res::AndroidChannel::id, "GooglePlay");
    const core::ClassInfo* channel = core::TypeRegistry::instance().find("AndroidChannel");
    ASSERT_NE(channel, nullptr);
    const core::Property* id = channel->findStaticProperty("id");
    ASSERT_NE(id, nullptr);
    // Read through the property that scripts use, to show that it follows the current value and
    // does not keep the one from registration.
    EXPECT_EQ(id->read(nullptr), core::Value("GooglePlay"));
    res::Util::SetChannelId("Huawei");
    EXPECT_EQ(id->read(nullptr), core::Value("Huawei"));
    // The id is static and outlives the test. Without putting it back, the first check would fail
    // if the test ran again in the same process.
    res::Util::SetChannelId("GooglePlay");
}

// Needs no host, so it does without the fixture: it works on the registry and a static field.
TEST(AndroidCallStatics, DiamondCountStartsAtZeroAndIsScriptWritable) {
    const core::ClassInfo* c = core::TypeRegistry::instance().find("AndroidCall");
    ASSERT_NE(c, nullptr);
    const core::Property* p = c->findStaticProperty("diamondCount");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->read(nullptr).asNumber(), 0);
    p->write(nullptr, core::Value(41.0));
    EXPECT_EQ(p->read(nullptr).asNumber(), 41);
    // The write through the property has to land in the C++ field itself, and not in a copy that
    // just the scripts see.
    EXPECT_EQ(platform::AndroidCall::diamondCount, 41);
    // Puts the static back to the zero that this test expects at its start.
    p->write(nullptr, core::Value(0.0));
    EXPECT_NE(core::TypeRegistry::instance().find("RechargeManager"), nullptr);
}
