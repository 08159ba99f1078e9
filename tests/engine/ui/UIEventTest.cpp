/*
 * Checks the order in which an event's listeners run and what happens when one of them changes the
 * list during a firing.
 */
#include <gtest/gtest.h>

#include "engine/ui/UIEvent.h"

using namespace hearth;

namespace {
// Keeps a reference to the log, so the log must outlive the calls; an event without values logs
// the bare name.
core::CallableRef recorder(std::vector<std::string>& log, std::string name, std::function<void()> also = {}) {
    return std::make_shared<core::NativeCallable>([&log, name, also](const core::Values& v) {
        log.push_back(name + (v.empty() ? "" : ":" + v[0].toString()));
        if (also) also();
        return core::Values{};
    });
}
} // namespace

TEST(UIEvent, ListenersRunInOrderAndChangesDuringAFiringTakeEffectAsDocumented) {
    engine::UIEvent event;
    std::vector<std::string> log;
    core::CallableRef c = recorder(log, "c");
    core::CallableRef late = recorder(log, "late");
    core::CallableRef b = recorder(log, "b", [&] {
        event.AddListener(late);  // runs from the next firing on
        event.RemoveListener(c);  // removed before its turn: does not run
    });
    event.AddListener(recorder(log, "a"));
    event.AddListener(b);
    event.AddListener(c);
    event.Invoke({core::Value(true)});
    EXPECT_EQ(log, (std::vector<std::string>{"a:true", "b:true"}));
    log.clear();
    // Without this, b would run again and add late once more, spoiling the count of two below.
    event.RemoveListener(b);
    event.Invoke({});
    EXPECT_EQ(log, (std::vector<std::string>{"a", "late"}));
    EXPECT_EQ(event.listenerCount(), 2u);
    event.RemoveAllListeners();
    event.Invoke({});
    EXPECT_EQ(log.size(), 2u);
}
