/*
 * Follows FirebaseManager from the dependency check begun when the component is added to the
 * events that land in the Analytics queue. The outcome of the check decides whether app() holds
 * the client, but events are queued either way. Data directory, settings and analytics are shared
 * by the whole process, so SetUp points the directory at a temporary folder and TearDown resets
 * them all.
 */
#include <gtest/gtest.h>

#include <thread>

#include "../res/HttpPeerTestSupport.h"
#include "engine/object/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/Settings.h"
#include "engine/scene/SceneObject.h"
#include "platform/FirebaseManager.h"

using namespace hearth;
using hearth::testing::http::LogRecorder;
using hearth::testing::http::TempFolder;
using platform::Analytics;
using platform::FirebaseManager;

namespace {

struct FirebaseManagerTest : ::testing::Test {
    TempFolder dir;
    void SetUp() override { engine::Application::setDataDirectory(dir.path().string()); }
    void TearDown() override {
        engine::Engine::instance().reset();
        Analytics::reset();
        engine::Settings::clear();
        engine::Application::setDataDirectory("");
    }
    static bool waitForCheck(const FirebaseManager& m) {
        // The check finishes without any frame being run, so sleeping between polls is enough. The
        // deadline stops a stuck check from hanging the run, and checkDone() is read once more at
        // the end so that a finish right at the deadline counts.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!m.checkDone() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m.checkDone();
    }
};

} // namespace

TEST_F(FirebaseManagerTest, AFailedDependencyCheckIsLoggedAndEventsStillGoToTheClient) {
    // Has to be set before the component is added, because adding it starts the check.
    engine::Settings::set("analytics_sandbox_dependencies", "UnavailablePermission");
    LogRecorder log;
    auto* m = engine::SceneObject::New("analytics")->AddComponent<FirebaseManager>();
    // Sent without waiting for the check, so it may come before the outcome is known and must
    // still be queued.
    FirebaseManager::LogEvent("early", "n", std::int32_t{3});
    ASSERT_TRUE(waitForCheck(*m));
    EXPECT_EQ(m->app(), nullptr);
    EXPECT_TRUE(log.contains("Could not resolve all Firebase dependencies: UnavailablePermission"));
    FirebaseManager::LogEvent("late");
    const std::string lines = Analytics::current().queue().peek(10, 1 << 20).lines;
    EXPECT_NE(lines.find("{\"name\":\"early\""), std::string::npos);
    EXPECT_NE(lines.find("\"type\":\"int\",\"value\":3"), std::string::npos);
    EXPECT_NE(lines.find("{\"name\":\"late\""), std::string::npos);
}

TEST_F(FirebaseManagerTest, APassedCheckStoresTheClientAndOnlyTheNameOnlyFormLogs) {
    LogRecorder log;
    auto* m = engine::SceneObject::New("analytics")->AddComponent<FirebaseManager>();
    ASSERT_TRUE(waitForCheck(*m));
    EXPECT_EQ(m->app(), &Analytics::current());
    EXPECT_FALSE(log.contains("Could not resolve"));
    FirebaseManager::LogEvent("named");
    FirebaseManager::LogEvent("typed", "p", 1.5);
    FirebaseManager::LogEvent("texted", "p", std::string("v"));
    EXPECT_TRUE(log.contains("EventName:named"));
    EXPECT_FALSE(log.contains("EventName:typed"));
    EXPECT_FALSE(log.contains("EventName:texted"));
    // All three forms are queued, although only the one without a parameter writes a log line.
    EXPECT_EQ(Analytics::current().queue().peek(10, 1 << 20).count, 3u);
    // The queue is kept on disk below the data directory chosen in SetUp.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "analytics" / "events.jsonl"));
}
