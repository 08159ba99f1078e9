/*
 * Checks the traffic between ToponManager and an external host: advert operations leave through
 * HostAdvertSdk as named calls, and "ToponSdk" messages come back to become script calls and log
 * lines. The recording host answers from a table that each test can change. AdvertSdk::current()
 * chooses the implementation from a setting and the kind of host, so the fixture puts both in
 * place before a ToponManager is added. The tests clear the chosen SDK with install(nullptr)
 * before a new choice is made.
 */
#include <gtest/gtest.h>

#include "../res/HttpPeerTestSupport.h"
#include "HostTestSupport.h"
#include "PlatformScriptCallsTestSupport.h"
#include "core/Error.h"
#include "engine/object/Engine.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/HostMessages.h"
#include "engine/platform/Settings.h"
#include "engine/scene/SceneObject.h"
#include "platform/CallAndroid.h"
#include "platform/HostAdvertSdk.h"
#include "platform/HostCallLog.h"
#include "platform/SandboxAdvertSdk.h"
#include "platform/ToponManager.h"

using namespace hearth;
using hearth::testing::http::LogRecorder;
using hearth::testing::platform::ScriptCallRecorder;
using platform::AdvertSdk;
using platform::HostAdvertSdk;
using platform::ToponManager;

namespace {

// A host that says it is the external one.
struct ExternalHost : test::RecordingHost {
    // This word alone makes HostAdvertSdk the default choice; the base class answers "recording",
    // which does not.
    std::string kind() const override { return "external"; }
};

struct HostAdvertSdkTest : ::testing::Test {
    ScriptCallRecorder scripts;
    // Shared with HostBridge, so a test can still edit the answers and read the calls after
    // installation.
    std::shared_ptr<ExternalHost> host = std::make_shared<ExternalHost>();

    void SetUp() override {
        // These operations return nothing of use, but each needs an entry because the recording
        // host throws for a method missing from its table.
        for (const char* m : {"adSetChannel", "adSetDebugLog", "adInit", "adAddAutoLoadPlacements", "adShow"})
            host->answers[m] = core::Value();
        host->answers["adIsReady"] = core::Value(true);
        engine::HostBridge::install(host);
        platform::CallAndroid::forgetActivity();
        engine::Settings::set("advert_app_id", "a5f0c7b2d94e1c");
        engine::Settings::set("advert_app_key", "0123456789abcdef0123456789abcdef");
    }
    void TearDown() override {
        AdvertSdk::install(nullptr);
        engine::Engine::instance().reset();
        platform::CallAndroid::forgetActivity();
        engine::Settings::clear();
    }
    std::vector<std::string> calledMethods() const {
        std::vector<std::string> out;
        for (const auto& c : host->calls) out.push_back(c.method);
        return out;
    }
};

} // namespace

TEST_F(HostAdvertSdkTest, TheExternalHostGetsTheSdkOperationsAsCallOuts) {
    auto* m = engine::SceneObject::New("ads")->AddComponent<ToponManager>();
    ASSERT_NE(dynamic_cast<HostAdvertSdk*>(&AdvertSdk::current()), nullptr) << "an external host: its SDK is used";
    // Adding the component is enough to send these three calls, in this order.
    EXPECT_EQ(calledMethods(), (std::vector<std::string>{"adSetChannel", "adSetDebugLog", "adInit"}));
    EXPECT_EQ(host->calls[0].args[0].asText(), "GooglePlay");
    EXPECT_EQ(host->calls[1].args[0].asInt64(), 0);
    EXPECT_TRUE(platform::HostCallLog::isSecretMethod("adInit"));
    // The line is built from the arguments the host really received, and neither the app id nor
    // the key from the settings may show in it.
    const std::string initLine = platform::HostCallLog::line("adInit", host->calls[2].args);
    EXPECT_EQ(initLine.find("a5f0c7b2d94e1c"), std::string::npos) << initLine;
    EXPECT_EQ(initLine.find("0123456789abcdef"), std::string::npos) << initLine;

    m->AddAutoLoadAdPlacementID("a|");
    // The list is split at the bar and sent as the text of a JSON array. The empty piece after the
    // last bar is kept, so "a|" gives two entries.
    EXPECT_EQ(host->calls.back().args[0].asText(), R"(["a",""])");
    // The host reports the placement ready, so the show goes through. The word "daily" is
    // remembered for the placement and comes back in the reward and error calls below, though the
    // host's messages do not contain it.
    m->ShowAutoAd("a", "daily");
    EXPECT_EQ(host->calls.back().method, "adShow");

    // The record's id becomes the second argument of ADShowReward. Error codes are accepted both
    // as text ("3") and as a number (4001). The failed load of "b" only writes a log line and
    // makes no script call.
    EXPECT_TRUE(engine::HostMessages::send("ToponSdk", "onReward", R"({"placementId":"a","record":{"id":"imp-9","net":"x"}})"));
    EXPECT_TRUE(engine::HostMessages::send("ToponSdk", "onAdClose", R"({"placementId":"a","record":{"id":"imp-9"}})"));
    EXPECT_TRUE(engine::HostMessages::send("ToponSdk", "onAdVideoFail", R"({"placementId":"a","code":"3","message":"decode"})"));
    EXPECT_TRUE(engine::HostMessages::send("ToponSdk", "onAdLoadFail", R"({"placementId":"b","code":4001,"message":"no fill"})"));
    EXPECT_EQ(scripts.callTexts(), (std::vector<std::string>{"ADShowReward(a, imp-9, daily)", "ADClose(a)", "ADShowError(a, 3, daily)"}));
    EXPECT_NE(std::find(scripts.log.begin(), scripts.log.end(), R"(Developer onReward------->{"id":"imp-9","net":"x"})"), scripts.log.end());
    EXPECT_NE(std::find(scripts.log.begin(), scripts.log.end(), "\"decode\""), scripts.log.end());
    EXPECT_NE(std::find(scripts.log.begin(), scripts.log.end(), "Developer callback onAdLoadFail :b--erg.code:4001--msg:no fill"),
              scripts.log.end());
}

TEST_F(HostAdvertSdkTest, MalformedMessagesAreLoggedAndDropped) {
    auto* m = engine::SceneObject::New("ads")->AddComponent<ToponManager>();
    m->AddAutoLoadAdPlacementID("a");
    // Created after the manager has started, so start-up lines are not recorded.
    LogRecorder log;
    struct Case {
        std::string method, arg, warning;
    };
    for (const Case& c : std::vector<Case>{{"onReward", "not json", "is not a JSON object with a text \"placementId\""},
                                           {"onReward", R"({"placementId":"a"})", "has no \"record\" object"},
                                           {"onAdLoad", R"({"placementId":null})", "is not a JSON object"},
                                           {"onAdClose", "[1]", "is not a JSON object"}}) {
        // A known method counts as handled even when its argument is unusable: send() returns
        // true, a warning is logged and nothing reaches scripts. Only an unknown method is
        // declined with false.
        EXPECT_TRUE(engine::HostMessages::send("ToponSdk", c.method, c.arg)) << c.arg;
        EXPECT_TRUE(log.contains(c.warning)) << c.arg;
    }
    EXPECT_TRUE(scripts.calls.empty());
    EXPECT_FALSE(engine::HostMessages::send("ToponSdk", "onSomethingElse", "{}")) << "not the SDK's: declined";
}

TEST_F(HostAdvertSdkTest, AHostWithoutTheMethodsFailsTheCallerAndNotReadyStillReportsReasonOne) {
    // Not ready is an ordinary outcome, reported to scripts as error 1 together with the word
    // given to ShowAutoAd.
    host->answers["adIsReady"] = core::Value(false);
    auto* m = engine::SceneObject::New("ads")->AddComponent<ToponManager>();
    m->ShowAutoAd("a", "shop");
    EXPECT_EQ(scripts.callTexts(), (std::vector<std::string>{"ADShowError(a, 1, shop)"}));
    // Without this entry the recording host throws, and the error passes through ShowAutoAd to its
    // caller instead of becoming a script call.
    host->answers.erase("adIsReady");
    EXPECT_THROW(m->ShowAutoAd("a", "shop"), core::Error);
}

TEST_F(HostAdvertSdkTest, TheChoiceFollowsTheSettingAndTheHost) {
    struct Case {
        std::string setting;
        bool external;
        bool hostSdk;
    };
    // A setting wins over the host: "sandbox" is obeyed with an external host, and "host" with one
    // that is not. With no setting, the kind of host decides.
    for (const Case& c : std::vector<Case>{{"", true, true}, {"", false, false}, {"sandbox", true, false}, {"host", false, true}}) {
        AdvertSdk::install(nullptr);
        platform::CallAndroid::forgetActivity();
        // The two branches have different pointer types, so one is converted explicitly to give
        // the conditional a common type.
        engine::HostBridge::install(c.external ? std::shared_ptr<engine::HostActivity>(host)
                                               : std::make_shared<test::RecordingHost>());
        // Removes the word set by the previous case, so that an empty setting really means none.
        engine::Settings::clear();
        if (!c.setting.empty()) engine::Settings::set("advert_sdk", c.setting);
        EXPECT_EQ(dynamic_cast<HostAdvertSdk*>(&AdvertSdk::current()) != nullptr, c.hostSdk) << c.setting << c.external;
    }
    // An unknown word is an error, not a fall back to the default. Clearing the SDK afterwards
    // makes current() choose again.
    engine::Settings::set("advert_sdk", "remote");
    AdvertSdk::install(nullptr);
    EXPECT_THROW(AdvertSdk::current(), core::Error);
}
