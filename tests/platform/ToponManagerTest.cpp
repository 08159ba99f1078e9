/*
 * Runs ToponManager against SandboxAdvertSdk, which plays the advert SDK with outcomes chosen by
 * the test. Registering placements and showing adverts only queue events in the sandbox;
 * AdvertSdk::Pump hands them out, and the manager turns them into log lines and script calls,
 * which ScriptCallRecorder catches. A test therefore calls make, registers, drains so that the
 * placements load, shows, and drains again before it looks at the outcome.
 */
#include <gtest/gtest.h>

#include "PlatformScriptCallsTestSupport.h"
#include "engine/object/Engine.h"
#include "engine/object/LifeCycle.h"
#include "engine/platform/Settings.h"
#include "engine/scene/SceneObject.h"
#include "platform/SandboxAdvertSdk.h"
#include "platform/ToponManager.h"
#include "res/util/AndroidChannel.h"

using namespace hearth;
using hearth::testing::platform::ScriptCallRecorder;
using platform::AdvertSdk;
using platform::SandboxAdvertSdk;
using platform::SandboxAdvertSettings;
using platform::ToponManager;

namespace {

constexpr const char* kAppId = "a5f0c7b2d94e1c";
constexpr const char* kAppKey = "0123456789abcdef0123456789ABCDEF";

struct ToponManagerTest : ::testing::Test {
    ScriptCallRecorder scripts;
    // Not owned: AdvertSdk holds the object, so the pointer is valid only until the next install.
    SandboxAdvertSdk* sdk = nullptr;

    void SetUp() override {
        engine::Settings::set("advert_app_id", kAppId);
        engine::Settings::set("advert_app_key", kAppKey);
    }
    void TearDown() override {
        // The engine lets go of its objects while the SDK they registered with is still installed.
        engine::Engine::instance().reset();
        AdvertSdk::install(nullptr);
        engine::Settings::clear();
        res::AndroidChannel::id = "GooglePlay";
    }
    ToponManager* make(SandboxAdvertSettings settings = {}) {
        auto owned = std::make_unique<SandboxAdvertSdk>(std::move(settings));
        sdk = owned.get();
        AdvertSdk::install(std::move(owned));
        // The SDK must be installed by now, because creating the component already initialises it.
        return engine::SceneObject::New("ads")->AddComponent<ToponManager>();
    }
    // The SDK's events, one per frame, until none is left (bounded).
    void drain() {
        // The bound turns an SDK that keeps producing events into a failed assertion instead of an
        // endless loop.
        for (int i = 0; i < 100 && !sdk->idle(); ++i) AdvertSdk::Pump();
        ASSERT_TRUE(sdk->idle());
    }
    bool logged(const std::string& line) const {
        return std::find(scripts.log.begin(), scripts.log.end(), line) != scripts.log.end();
    }
};

} // namespace

TEST_F(ToponManagerTest, CreationInitialisesTheSdkWithTheChannelAndTheSettings) {
    // Set before make, since the channel is passed on when the component is created.
    res::AndroidChannel::id = "Huawei";
    ToponManager* m = make();
    EXPECT_EQ(ToponManager::instance(), m);
    EXPECT_EQ(sdk->channel(), "Huawei");
    EXPECT_FALSE(sdk->debugLog());
    EXPECT_TRUE(sdk->initialised());
}

TEST_F(ToponManagerTest, BadCredentialsAreReportedWithoutTheirValuesAndNothingLoads) {
    engine::Settings::set("advert_app_key", "not-a-key");
    ToponManager* m = make();
    EXPECT_FALSE(sdk->initialised());
    // Registering is still allowed without an initialised SDK; the failure arrives as a load
    // event, and the placement stays not ready.
    m->AddAutoLoadAdPlacementID("a");
    drain();
    EXPECT_TRUE(logged("Developer callback onAdLoadFail :a--erg.code:2002--msg:the SDK is not initialised"));
    m->ShowAutoAd("a", "shop");
    EXPECT_EQ(scripts.callTexts(), (std::vector<std::string>{"ADShowError(a, 1, shop)"}));
}

TEST_F(ToponManagerTest, IdsAreSplitAtEveryBarKeepingEmptyPieces) {
    struct Case {
        std::string ids;
        std::vector<std::string> registered;
    };
    // Splitting gives one piece more than there are bars: "|a||b" has three bars and four pieces,
    // and an empty string gives one empty piece.
    for (const Case& c : std::vector<Case>{{"a|b", {"a", "b"}}, {"a|", {"a", ""}}, {"|a||b", {"", "a", "", "b"}}, {"", {""}}}) {
        ToponManager* m = make();
        m->AddAutoLoadAdPlacementID(c.ids);
        EXPECT_EQ(sdk->registrations(), c.registered) << c.ids;
        engine::Engine::instance().reset();
    }
}

TEST_F(ToponManagerTest, NotReadyRewardClosedAndFailedShowingsReachScripts) {
    SandboxAdvertSettings settings;
    // Each showing that really starts takes the next outcome. Attempts on a placement that is not
    // ready take none, so the three below leave "reward" for the first real showing.
    settings.outcomes = {"reward", "close", "fail"};
    settings.unfilled = {"b"};
    ToponManager* m = make(settings);
    m->AddAutoLoadAdPlacementID("a|b");

    m->ShowAutoAd("never", "shop");
    EXPECT_TRUE(logged("Topon placementId : never"));
    EXPECT_TRUE(logged("Topon not ready: never"));
    m->ShowAutoAd("a", "early");
    drain();
    EXPECT_TRUE(logged("Developer callback onAdLoad :a"));
    EXPECT_TRUE(logged("Developer callback onAdLoadFail :b--erg.code:4001--msg:no fill"));
    m->ShowAutoAd("b", "unfilled");
    // Reason 1 stands for not ready, whatever the cause: never registered, not loaded yet, or no
    // fill.
    EXPECT_EQ(scripts.callTexts(), (std::vector<std::string>{"ADShowError(never, 1, shop)", "ADShowError(a, 1, early)",
                                                             "ADShowError(b, 1, unfilled)"}));
    scripts.calls.clear();

    m->ShowAutoAd("a", "daily");
    EXPECT_TRUE(logged("Topon reday : a"));
    EXPECT_TRUE(scripts.calls.empty()) << "outcomes arrive later, from the SDK";
    drain();
    EXPECT_EQ(scripts.callTexts(), (std::vector<std::string>{"ADShowReward(a, sandbox-imp-1, daily)", "ADClose(a)"}));
    const std::string record = R"({"id":"sandbox-imp-1","placement_id":"a","network_name":"sandbox","channel":"GooglePlay"})";
    EXPECT_TRUE(logged("Developer onAdVideoStartEvent------->" + record));
    EXPECT_TRUE(logged("Developer onAdVideoEndEvent------->" + record));
    EXPECT_TRUE(logged("Developer onReward------->" + record));
    EXPECT_TRUE(logged("Developer onAdVideoClosedEvent------->" + record));
    scripts.calls.clear();

    // The placement is ready again without a new registration: it was reloaded during the drain
    // after the last showing.
    m->ShowAutoAd("a", "bonus");
    drain();
    EXPECT_EQ(scripts.callTexts(), (std::vector<std::string>{"ADClose(a)"})) << "closed before the reward: no reward";
    scripts.calls.clear();

    m->ShowAutoAd("a", "third");
    drain();
    // Reason 3 tells a video that failed to play from one that was not ready, and no ADClose
    // follows it.
    EXPECT_EQ(scripts.callTexts(), (std::vector<std::string>{"ADShowError(a, 3, third)"}));
    EXPECT_TRUE(logged("\"video failed to play\""));
    EXPECT_EQ(scripts.calls[0].args[1].kind(), core::Value(1).kind()) << "the reason is an integer";
}

TEST_F(ToponManagerTest, OutcomesOfAnEarlierShowingCarryTheLatestName) {
    ToponManager* m = make();
    m->AddAutoLoadAdPlacementID("a");
    drain();
    m->ShowAutoAd("a", "first");
    // The manager keeps a single name and overwrites it even when the placement is not ready, so
    // the reward of the first showing is reported as "second".
    m->ShowAutoAd("never", "second");
    drain();
    EXPECT_EQ(scripts.callTexts(), (std::vector<std::string>{"ADShowError(never, 1, second)",
                                                             "ADShowReward(a, sandbox-imp-1, second)", "ADClose(a)"}));
}

TEST_F(ToponManagerTest, ASecondRegistrationMakesEveryEventArriveTwice) {
    ToponManager* m = make();
    m->AddAutoLoadAdPlacementID("a");
    m->AddAutoLoadAdPlacementID("a");
    EXPECT_EQ(sdk->subscriptions(), 2u);
    drain();
    m->ShowAutoAd("a", "twice");
    drain();
    // Both subscriptions hear of the same showing, hence the same impression id twice. Each event
    // goes to both before the next one, so the rewards come before the closes.
    EXPECT_EQ(scripts.callTexts(), (std::vector<std::string>{"ADShowReward(a, sandbox-imp-1, twice)",
                                                             "ADShowReward(a, sandbox-imp-1, twice)", "ADClose(a)",
                                                             "ADClose(a)"}));
}

TEST_F(ToponManagerTest, AFailingRegistrationIsLoggedWithItsTraceAndReturns) {
    SandboxAdvertSettings settings;
    settings.registerError = "placement table is locked";
    ToponManager* m = make(settings);
    // The SDK's error is caught inside the method and becomes one log entry holding both the
    // message and the trace; neither id gets registered.
    EXPECT_NO_THROW(m->AddAutoLoadAdPlacementID("a|b"));
    ASSERT_EQ(scripts.errors.size(), 1u);
    EXPECT_NE(scripts.errors[0].find("placement table is locked"), std::string::npos);
    EXPECT_NE(scripts.errors[0].find("at ToponManager.AddAutoLoadAdPlacementID"), std::string::npos);
    EXPECT_TRUE(sdk->registrations().empty());
}

TEST_F(ToponManagerTest, EventsForADestroyedComponentAreDropped) {
    ToponManager* m = make();
    m->AddAutoLoadAdPlacementID("a");
    drain();
    m->ShowAutoAd("a", "gone");
    // The showing has begun and its outcomes are still queued, so the drain delivers them with the
    // component already gone.
    engine::LifeCycle::DestroyImmediate(m);
    drain();
    EXPECT_TRUE(scripts.calls.empty());
}
