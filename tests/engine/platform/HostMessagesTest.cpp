/*
 * Checks how host messages reach receivers and scene components. post() queues a target name, a
 * method name and one text argument until drain() delivers them and returns how many it took,
 * while send() delivers at once and returns whether the message was handled. A receiver registered
 * under the target name is asked first, and the scene object of that name gets what the receiver
 * declines. Queue and scene are reached through static calls, so the fixture resets the engine
 * after each test.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "core/Log.h"
#include "engine/object/Engine.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/HostMessages.h"
#include "engine/scene/SceneObject.h"

using namespace hearth;

namespace {

class MessageTaker : public engine::Component {
public:
    std::vector<std::string> got;
    void Take(const std::string& arg) {
        // The throw comes before push_back, so a refused argument leaves got untouched and the
        // tests can compare got exactly.
        if (arg == "boom") throw core::Error("cannot take boom");
        got.push_back(arg);
    }
};

// Messages name their method as text, so Take has to be registered under that same string to be
// found.
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<MessageTaker>(r, "MessageTaker", "Test")
        .base<engine::Component>()
        .constructor<>()
        .method("Take", &MessageTaker::Take);
});

struct HostMessagesTest : ::testing::Test {
    void TearDown() override { engine::Engine::instance().reset(); }
};

} // namespace

TEST_F(HostMessagesTest, PostedMessagesArriveInOrderWithTheNextDrainFromAnyThread) {
    auto* taker = engine::SceneObject::New("Target")->AddComponent<MessageTaker>();
    std::thread worker([] {
        for (int i = 0; i < 50; ++i) engine::HostMessages::post({"Target", "Take", std::to_string(i)});
    });
    // Joining first puts all 50 posts before the checks, so got is read without a race and the
    // drain count is exact.
    worker.join();
    EXPECT_TRUE(taker->got.empty()) << "nothing before the drain";
    EXPECT_EQ(engine::HostMessages::drain(), 50);
    ASSERT_EQ(taker->got.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(taker->got[i], std::to_string(i));
}

TEST_F(HostMessagesTest, AMessagePostedWhileDrainingWaitsForTheNextDrain) {
    int seen = 0;
    engine::HostMessages::addReceiver("Echo", [&](const std::string&, const std::string&) {
        // Only the first delivery posts again. The first drain returns 1 and leaves 1 pending, and
        // the second takes that one and posts nothing more.
        if (++seen == 1) engine::HostMessages::post({"Echo", "Again", ""});
        return true;
    });
    engine::HostMessages::post({"Echo", "First", ""});
    EXPECT_EQ(engine::HostMessages::drain(), 1);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(engine::HostMessages::pending(), 1u);
    EXPECT_EQ(engine::HostMessages::drain(), 1);
    EXPECT_EQ(seen, 2);
}

TEST_F(HostMessagesTest, ReceiversComeFirstAndMayDecline) {
    auto* taker = engine::SceneObject::New("Shared")->AddComponent<MessageTaker>();
    std::vector<std::string> received;
    const int id = engine::HostMessages::addReceiver("Shared", [&](const std::string& method, const std::string& arg) {
        received.push_back(method + ":" + arg);
        // True claims the message, so Reward stops here. Take returns false and goes on to the
        // component.
        return method == "Reward";
    });
    EXPECT_TRUE(engine::HostMessages::send("Shared", "Reward", "r1"));
    EXPECT_TRUE(engine::HostMessages::send("Shared", "Take", "t1"));
    EXPECT_EQ(received, (std::vector<std::string>{"Reward:r1", "Take:t1"}));
    EXPECT_EQ(taker->got, (std::vector<std::string>{"t1"})) << "a declined message goes on to the scene object";
    engine::HostMessages::removeReceiver(id);
    EXPECT_TRUE(engine::HostMessages::send("Shared", "Take", "t2"));
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(HostMessagesTest, AFailingHandlerIsLoggedAndTheOthersStillRun) {
    engine::SceneObject* o = engine::SceneObject::New("Two");
    auto* first = o->AddComponent<MessageTaker>();
    // Both components have a Take method, so one send runs two handlers. For "boom" both throw,
    // and send still returns true.
    auto* second = o->AddComponent<MessageTaker>();
    std::vector<std::string> lines;
    // The sink writes to a local vector by reference, so it must be removed before that vector
    // goes away.
    const int sink = core::Log::addSink([&](core::LogLevel, std::string_view l) { lines.emplace_back(l); });
    EXPECT_TRUE(engine::HostMessages::send("Two", "Take", "boom"));
    EXPECT_TRUE(engine::HostMessages::send("Two", "Take", "ok"));
    EXPECT_FALSE(engine::HostMessages::send("Nobody", "Take", "x"));
    core::Log::removeSink(sink);
    EXPECT_EQ(first->got, (std::vector<std::string>{"ok"}));
    EXPECT_EQ(second->got, (std::vector<std::string>{"ok"}));
    // Two failed handlers and one unknown target give at least three lines. The assert also guards
    // lines[0] and back() below.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[0].find("host message Take to Two failed: cannot take boom"), std::string::npos) << lines[0];
    EXPECT_NE(lines.back().find("host message Take: no scene object named Nobody"), std::string::npos) << lines.back();
}

TEST_F(HostMessagesTest, WithoutAHostEveryMethodIsMissingAndResetEmptiesTheQueue) {
    auto activity = engine::HostBridge::currentActivity();
    EXPECT_EQ(activity->kind(), "null");
    EXPECT_THROW(activity->call("charge", {"{}"}, engine::HostActivity::Result::None), core::Error);
    engine::HostMessages::post({"X", "Y", ""});
    engine::Engine::instance().reset();
    EXPECT_EQ(engine::HostMessages::pending(), 0u);
    EXPECT_EQ(engine::HostBridge::lookups(), 0);
}
