#include <gtest/gtest.h>

#include <memory>

#include "core/Weak.h"

using namespace hearth::core;

namespace {

// An object the way the engine owns one: alive until someone marks it destroyed, while memory still exists.
class Part : public Object {
public:
    bool isEngineOwned() const override { return true; }
    bool isAlive() const override { return !destroyed; }
    bool destroyed = false;
};

TEST(Weak, ReachesItsObjectOnlyWhileTheObjectIsAliveAndOwned) {
    struct Case {
        const char* what;
        void (*change)(std::shared_ptr<Part>&);
        bool reachable;
    };
    const Case cases[] = {
        {"alive", [](std::shared_ptr<Part>&) {}, true},
        {"destroyed, memory still held", [](std::shared_ptr<Part>& p) { p->destroyed = true; }, false},
        {"freed", [](std::shared_ptr<Part>& p) { p.reset(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto part = std::make_shared<Part>();
        Part* raw = part.get();
        const Weak<Part> handle(raw);
        const Weak<const Part> constHandle(raw);
        c.change(part);
        EXPECT_EQ(handle.get(), c.reachable ? raw : nullptr);
        EXPECT_EQ(constHandle.get(), c.reachable ? raw : nullptr);
        EXPECT_EQ(static_cast<bool>(handle), c.reachable);
        EXPECT_EQ(handle.expired(), !c.reachable);
        // The address stays known for lookups, whatever became of the object.
        EXPECT_EQ(handle.identity(), raw);
        EXPECT_TRUE(handle.is(raw));
    }
}

TEST(Weak, EmptyAndUnownedHandlesReachNothing) {
    const Weak<Part> empty;
    EXPECT_EQ(empty.get(), nullptr);
    EXPECT_EQ(empty.identity(), nullptr);
    EXPECT_EQ(Weak<Part>(nullptr).get(), nullptr);
    // No shared pointer owns it, so nothing could tell when it goes: it counts as gone from the start.
    Part onStack;
    EXPECT_EQ(Weak<Part>(&onStack).get(), nullptr);
    EXPECT_TRUE(Weak<Part>(&onStack).is(&onStack));
}

TEST(Weak, AHandleMadeFromAFreedObjectsAddressDoesNotReachItsSuccessor) {
    auto first = std::make_shared<Part>();
    const Weak<Part> handle(first.get());
    first.reset();
    // Whatever lives at that address now, the handle was made from the old object and stays gone.
    auto second = std::make_shared<Part>();
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(Weak<Part>(second.get()).get(), second.get());
}

} // namespace
