/*
 * Runs the whole upload path against a local HTTP peer: logged events go into the queue on disk,
 * and the uploader posts them in batches when it is ticked. A batch leaves the queue when the
 * collector accepts it; a refusal or a timeout leaves it there and lengthens the wait before the
 * next try. The tests drive frames themselves and tick inside the loop, then ask the peer what it
 * accepted.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../res/HttpPeerTestSupport.h"
#include "PlatformPeerTestSupport.h"
#include "engine/platform/Application.h"
#include "engine/platform/Settings.h"
#include "platform/Analytics.h"

using namespace hearth;
using namespace std::chrono_literals;
using hearth::testing::http::LogRecorder;
using hearth::testing::http::runFramesUntil;
using hearth::testing::http::TempFolder;
using hearth::testing::platform::PlatformPeer;
using platform::Analytics;
using platform::AnalyticsParameter;
using platform::AnalyticsUploadSettings;

namespace {

// Small limits make the behaviour visible quickly: batches of two split even three events, waits
// run from 50 to 200 ms, and a silent collector costs one second per try.
AnalyticsUploadSettings upload(std::string url) {
    AnalyticsUploadSettings s;
    s.collectorUrl = std::move(url);
    s.batchEvents = 2;
    s.retryMin = 50ms;
    s.retryMax = 200ms;
    s.requestTimeout = 1000ms;
    return s;
}

// What the collector peer has accepted.
nlohmann::json collected(const PlatformPeer& peer) {
    // The answer arrives through a callback while frames run, so the function keeps running frames
    // until the callback has set done. With no answer the body stays empty and the parse throws.
    std::string body;
    bool done = false;
    res::HttpRequest request;
    request.url = peer.url("/collected");
    res::HttpTransport::current().send(std::move(request), [&](res::HttpResponse& r) {
        body = r.body;
        done = true;
    });
    EXPECT_TRUE(runFramesUntil([&] { return done; }));
    return nlohmann::json::parse(body);
}

std::vector<std::string> names(const nlohmann::json& c) {
    std::vector<std::string> out;
    // Each collected line is itself JSON stored as text, hence the second parse for each one.
    for (const auto& line : c["lines"]) out.push_back(nlohmann::json::parse(line.get<std::string>())["name"]);
    return out;
}

} // namespace

TEST(AnalyticsUploaderTest, ABatchRefusedBeforeARestartIsDeliveredAfterIt) {
    PlatformPeer peer;
    TempFolder dir;
    LogRecorder log;
    {
        // The first run: the collector answers 500 to everything.
        Analytics run(dir.path(), upload(peer.url("/collect/fail")));
        run.logEvent("first", {AnalyticsParameter("n", std::int32_t{1})});
        run.logEvent("second");
        run.logEvent("third", {AnalyticsParameter("shop", std::string("gems"))});
        // The loop ends once the third failure is counted, and nothing ticks after that, so the
        // peer's count of refusals stays at three.
        ASSERT_TRUE(runFramesUntil([&] {
            run.uploader().tick();
            return run.uploader().failures() >= 3;
        }));
        // Three failures give waits of 50, 100 and 200 ms; a fourth would stay at 200.
        EXPECT_EQ(run.uploader().backoff(), 200ms) << "the wait doubles from 50 ms and stops at the longest";
        EXPECT_TRUE(log.contains("did not take 2 events (status 500); they stay queued, next try in 50 ms"));
        EXPECT_FALSE(run.queue().empty());
    }
    // The second run, on the same data folder, with a collector that takes them.
    Analytics run(dir.path(), upload(peer.url("/collect")));
    ASSERT_TRUE(runFramesUntil([&] {
        run.uploader().tick();
        // Both conditions matter: the queue must be drained and no request may still be under way
        // when the peer is asked for its totals.
        return run.queue().empty() && !run.uploader().sending();
    }));
    const nlohmann::json c = collected(peer);
    EXPECT_EQ(names(c), (std::vector<std::string>{"first", "second", "third"})) << c.dump();
    // Three events make one batch of two and one of one. The three refusals of the first run are
    // counted apart from these posts.
    EXPECT_EQ(c["posts"], 2) << "batches of at most two events";
    EXPECT_EQ(c["refused"].get<int>(), 3);
    EXPECT_EQ(nlohmann::json::parse(c["lines"][2].get<std::string>())["parameters"][0]["value"], "gems");
}

TEST(AnalyticsUploaderTest, ACollectorThatNeverAnswersIsRetriedAndNothingIsLost) {
    PlatformPeer peer;
    TempFolder dir;
    LogRecorder log;
    Analytics run(dir.path(), upload(peer.url("/collect/silent")));
    run.logEvent("kept");
    ASSERT_TRUE(runFramesUntil([&] {
        run.uploader().tick();
        // Two failures prove that a timeout leads to another try, not just to one error.
        return run.uploader().failures() >= 2;
    }));
    EXPECT_TRUE(log.contains("did not take 1 events (TimedOut"));
    EXPECT_EQ(run.queue().peek(10, 1 << 20).count, 1u);
}

TEST(AnalyticsUploaderTest, AFlakyCollectorGetsEveryLineOnceInOrder) {
    PlatformPeer peer;
    TempFolder dir;
    Analytics run(dir.path(), upload(peer.url("/collect/flaky?n=2")));
    for (int i = 0; i < 5; ++i) run.logEvent("e" + std::to_string(i));
    ASSERT_TRUE(runFramesUntil([&] {
        run.uploader().tick();
        return run.queue().empty() && !run.uploader().sending();
    }));
    EXPECT_EQ(run.uploader().backoff(), 0ms) << "a success starts the back-off again from the shortest";
    // Five events travel as batches of two, two and one. A line sent again after it had been
    // accepted would show up here twice.
    EXPECT_EQ(names(collected(peer)), (std::vector<std::string>{"e0", "e1", "e2", "e3", "e4"}));
}

TEST(AnalyticsUploaderTest, ARunThatLogsNothingStillSendsWhatTheLastRunLeft) {
    PlatformPeer peer;
    TempFolder dir;
    {
        // The last run had no collector: its events stayed in the file.
        Analytics last(dir.path() / "analytics", AnalyticsUploadSettings{});
        last.logEvent("left_behind");
    }
    // The data directory is the parent of the folder used above, since the shared instance keeps
    // its queue in the analytics subfolder. Directory and collector address are set before the
    // reset and the first Pump, so that the instance starts with them.
    engine::Application::setDataDirectory(dir.path().string());
    engine::Settings::set("analytics_collector_url", peer.url("/collect"));
    Analytics::reset();
    const bool delivered = runFramesUntil([&] {
        Analytics::Pump();
        return collected(peer)["lines"].size() == 1;
    });
    Analytics::reset();
    engine::Settings::clear();
    engine::Application::setDataDirectory("");
    // Checked after the cleanup on purpose: a failing ASSERT leaves the test at once, and the
    // global settings would then leak into the tests that follow.
    ASSERT_TRUE(delivered);
    EXPECT_EQ(names(collected(peer)), (std::vector<std::string>{"left_behind"}));
}
