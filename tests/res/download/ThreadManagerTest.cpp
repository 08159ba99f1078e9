// The two thread routines, driven the way the engine drives routines: a first step inside the starting call,
// then one step at the end of every frame, after the frame's message drain.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "../HttpPeerTestSupport.h"
#include "core/Error.h"
#include "core/TypeRegistry.h"
#include "res/download/DownloadClient.h"
#include "res/download/ThreadManager.h"

using namespace hearth;
using namespace hearth::testing::http;
using host::MessageCenter;
using res::ThreadManager;

namespace {

core::CallableRef fn(std::function<void(const core::Values&)> f) {
    return std::make_shared<core::NativeCallable>([f = std::move(f)](const core::Values& v) {
        f(v);
        return core::Values{};
    });
}

// A script function as host code sees one: any callable that is not a native one.
class ScriptLikeFunction final : public core::Callable {
public:
    explicit ScriptLikeFunction(std::function<void()> body) : body_(std::move(body)) {}
    core::Values call(const core::Value*, std::size_t) override {
        body_();
        return {};
    }

private:
    std::function<void()> body_;
};

// Stands in for the script host's component: it runs the routines started on it, and can be destroyed.
class RoutineHost {
public:
    RoutineHost() {
        ThreadManager::startRoutine = [this](std::shared_ptr<ThreadManager::Routine> r) {
            if (!r->step()) running_.push_back(r); // the first step runs inside the starting call
            return core::Value(r);
        };
    }
    ~RoutineHost() { ThreadManager::startRoutine = nullptr; }

    // One frame: the message drain, then the routines waiting for the end of the frame.
    void frame() {
        MessageCenter::DealMessage();
        if (destroyed_) return;
        std::vector<std::shared_ptr<ThreadManager::Routine>> still;
        for (auto& r : running_)
            if (!r->step()) still.push_back(r);
        running_ = std::move(still);
    }
    bool framesUntil(const std::function<bool()>& done) {
        return runFramesUntil([&] {
            frame();
            return done();
        });
    }
    std::size_t running() const { return running_.size(); }
    // The component goes: its routines stop being stepped.
    void destroy() { destroyed_ = true; }

private:
    std::vector<std::shared_ptr<ThreadManager::Routine>> running_;
    bool destroyed_ = false;
};

class ThreadManagerTest : public ::testing::Test {
protected:
    void SetUp() override { MessageCenter::resetForTests(); }
    void TearDown() override {
        res::DownloadClient::cancelAllAndWait(std::chrono::seconds(5));
        MessageCenter::DealMessage();
        MessageCenter::resetForTests();
    }
    TempFolder dir_;
    LogRecorder log_;
};

} // namespace

TEST_F(ThreadManagerTest, DownloadFileLogsTheStartAndTheFinish) {
    HttpTransportPeer peer;
    RoutineHost host;
    const std::string url = peer.url("/bytes?size=5000&seed=6");
    const std::string path = dir_ / "dl/file.bin";
    std::vector<int> progress;
    int completions = 0;
    core::Value handle = ThreadManager::DownloadFile(url, path, fn([&](const core::Values& v) {
                                                         progress.push_back(static_cast<int>(v.at(0).asInt64()));
                                                     }),
                                                     fn([&](const core::Values&) { ++completions; }));
    EXPECT_NE(handle.as<ThreadManager::Routine>(), nullptr); // the handle of the routine the host runs
    EXPECT_EQ(log_.messages().front(), "DownloadFile " + url + " to " + path);
    ASSERT_TRUE(host.framesUntil([&] { return host.running() == 0; }));
    EXPECT_EQ(log_.messages().back(), "DownloadFile finish!" + url);
    EXPECT_EQ(readFile(path), pattern(5000, 6));
    host.frame(); // onComplete may arrive after the routine saw isComplete
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(ThreadManagerTest, AFailedDownloadIsLoggedAtErrorLevel) {
    RoutineHost host;
    const std::string url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/missing";
    ThreadManager::DownloadFile(url, dir_ / "x.bin", std::nullopt, std::nullopt);
    ASSERT_TRUE(host.framesUntil([&] { return host.running() == 0; }));
    const auto lines = log_.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().level, core::LogLevel::Error);
    const std::string message = log_.messages().back();
    EXPECT_EQ(message.rfind("DownloadFile " + url + " faild!", 0), 0u) << message;
    EXPECT_NE(message.find("Couldn't connect"), std::string::npos) << message;
}

TEST_F(ThreadManagerTest, AStoppedDownloadRoutineLogsNothingMoreWhileTheDownloadCarriesOn) {
    HttpTransportPeer peer;
    RoutineHost host;
    const std::string path = dir_ / "carried.bin";
    int completions = 0;
    ThreadManager::DownloadFile(peer.url("/bytes?size=100"), path, std::nullopt,
                                fn([&](const core::Values&) { ++completions; }));
    host.destroy();
    ASSERT_TRUE(host.framesUntil([&] { return completions == 1; }));
    EXPECT_EQ(readFile(path), pattern(100, 0));
    for (const std::string& m : log_.messages()) EXPECT_EQ(m.find("DownloadFile finish!"), std::string::npos) << m;
}

TEST_F(ThreadManagerTest, RoutinesNeedTheScriptHost) {
    ThreadManager::startRoutine = nullptr;
    EXPECT_THROW(ThreadManager::DownloadFile("http://127.0.0.1/x", dir_ / "y", std::nullopt, std::nullopt), core::Error);
    EXPECT_THROW(ThreadManager::Do(fn([](const core::Values&) {}), std::nullopt), core::Error);
    RoutineHost host;
    EXPECT_THROW(ThreadManager::Do(nullptr, std::nullopt), core::Error);
}

TEST_F(ThreadManagerTest, DoRunsNativeWorkOnItsOwnThreadAndCompletesOnTheMainThread) {
    RoutineHost host;
    std::atomic<bool> release{false};
    std::thread::id workThread, completeThread;
    int completions = 0;
    ThreadManager::Do(fn([&](const core::Values&) {
                          workThread = std::this_thread::get_id();
                          while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                      }),
                      fn([&](const core::Values&) {
                          ++completions;
                          completeThread = std::this_thread::get_id();
                      }));
    for (int i = 0; i < 5; ++i) host.frame();
    EXPECT_EQ(completions, 0); // the work is still running
    release = true;
    ASSERT_TRUE(host.framesUntil([&] { return completions == 1; }));
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(completeThread, std::this_thread::get_id());
}

TEST_F(ThreadManagerTest, DoStillCompletesWhenTheWorkRaisesAndWithoutACompletion) {
    RoutineHost host;
    int completions = 0;
    ThreadManager::Do(fn([](const core::Values&) { throw core::Error("work failed"); }),
                      fn([&](const core::Values&) { ++completions; }));
    std::atomic<bool> ran{false};
    ThreadManager::Do(fn([&](const core::Values&) { ran = true; }), std::nullopt);
    ASSERT_TRUE(host.framesUntil([&] { return completions == 1 && ran && host.running() == 0; }));
    EXPECT_FALSE(log_.contains("work failed")); // nothing is reported about the work's error
}

TEST_F(ThreadManagerTest, AScriptWorkFunctionRunsOnTheMainThreadInTheFirstStep) {
    RoutineHost host;
    std::thread::id workThread;
    int completions = 0;
    auto work = std::make_shared<ScriptLikeFunction>([&] { workThread = std::this_thread::get_id(); });
    ThreadManager::Do(work, fn([&](const core::Values&) { ++completions; }));
    EXPECT_EQ(workThread, std::this_thread::get_id());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(host.running(), 0u);
}

TEST_F(ThreadManagerTest, AStoppedWorkRoutineNeverCallsItsCompletion) {
    RoutineHost host;
    std::atomic<bool> release{false}, finished{false};
    int completions = 0;
    ThreadManager::Do(fn([&](const core::Values&) {
                          while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                          finished = true;
                      }),
                      fn([&](const core::Values&) { ++completions; }));
    host.destroy();
    release = true;
    ASSERT_TRUE(host.framesUntil([&] { return finished.load(); }));
    for (int i = 0; i < 5; ++i) host.frame();
    EXPECT_EQ(completions, 0);
}

TEST_F(ThreadManagerTest, ScriptsReachBothRoutinesByClassName) {
    const core::ClassInfo* cls = core::TypeRegistry::instance().find("ThreadManager");
    ASSERT_NE(cls, nullptr);
    EXPECT_NE(cls->findStatic("DownloadFile"), nullptr);
    RoutineHost host;
    std::atomic<bool> ran{false};
    core::Value handle = cls->findStatic("Do")->call(nullptr, core::Values{core::Value(fn([&](const core::Values&) { ran = true; }))});
    EXPECT_NE(handle.as<ThreadManager::Routine>(), nullptr);
    ASSERT_TRUE(host.framesUntil([&] { return ran && host.running() == 0; }));
}
