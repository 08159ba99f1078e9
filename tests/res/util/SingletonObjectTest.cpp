/*
 * Checks that SingletonObject builds one instance per type, even when eight threads ask for it at
 * once. The threads spin on a shared flag, then record the address and field value they see, and
 * the main thread compares these after joining.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "res/util/SingletonObject.h"

using hearth::res::SingletonObject;

namespace {
std::atomic<int> slowBuilds{0};

struct Slow : SingletonObject<Slow> {
    Slow() {
        ++slowBuilds;
        // Widen the window in which a second thread could also build one.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Set last, after the sleep, so a thread handed a half-built instance would read 0 instead
        // of 42.
        ready = 42;
    }
    int ready = 0;
};

struct Other : SingletonObject<Other> {};
} // namespace

TEST(SingletonObject, OneInstanceUnderContention) {
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, so no lock is needed.
    std::vector<Slow*> seen(kThreads);
    std::vector<int> values(kThreads);
    std::atomic<bool> go{false};
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            Slow& s = Slow::Instance();
            seen[i] = &s;
            values[i] = s.ready;
        });
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(slowBuilds.load(), 1);
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(seen[i], seen[0]);
        EXPECT_EQ(values[i], 42); // fully constructed when seen
    }
}

TEST(SingletonObject, EachTypeHasItsOwnInstance) {
    EXPECT_NE(static_cast<void*>(&Other::Instance()), static_cast<void*>(&Slow::Instance()));
    EXPECT_EQ(&Other::Instance(), &Other::Instance());
}
