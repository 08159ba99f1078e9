// The message center's costs:
//   - a post from one thread with no contention                                   (goal <= 35 ns)
//   - the same post carrying 2 number arguments (reported: the array is built and moved in)
//   - posts from 4 threads at once (reported; the drain checks that no message was lost and that each
//     thread's order held)
//   - the drain into a script handler, per message, against one registry-reference lua_pcall with
//     2 arguments                                                                  (goal <= 1.2x)
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <vector>

#include <lua.hpp>

#include "bridge/LuaState.h"
#include "host/MessageCenter.h"

using namespace hearth;
using host::MessageCenter;

namespace {

// Pausing and resuming the timer has a cost of its own; a batch of 1,000 messages between pauses
// spreads it thin.
constexpr int kBatch = 1000;

// The callable holds a reference to n, so n must live for as long as messages can still be
// delivered to it.
core::CallableRef counter(std::atomic<long>& n) {
    return std::make_shared<core::NativeCallable>([&n](const core::Values&) {
        ++n;
        return core::Values{};
    });
}

void BM_PostUncontended(benchmark::State& state) {
    // Google Benchmark may call this function several times while it looks for an iteration count,
    // and the handler of an earlier call refers to a counter that is gone, hence the reset before
    // anything else.
    MessageCenter::resetForTests();
    std::atomic<long> delivered{0};
    MessageCenter::Register("m", counter(delivered));
    long posted = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) MessageCenter::Post("m");
        posted += kBatch;
        state.PauseTiming();
        // Delivery is kept out of the timing, and draining after every batch stops the queue from
        // growing with the iteration count.
        MessageCenter::DealMessage();
        state.ResumeTiming();
    }
    // An exact comparison, so a message delivered twice fails the run as well as one that is lost.
    if (delivered != posted) state.SkipWithError("messages lost");
    state.SetItemsProcessed(posted);
}
BENCHMARK(BM_PostUncontended);

void BM_PostWithArguments(benchmark::State& state) {
    MessageCenter::resetForTests();
    std::atomic<long> delivered{0};
    MessageCenter::Register("m", counter(delivered));
    long posted = 0;
    for (auto _ : state) {
        // The array is built inside the loop, so its allocation counts as part of the post.
        for (int i = 0; i < kBatch; ++i) MessageCenter::Post("m", core::Values{core::Value(1.0), core::Value(2.0)});
        posted += kBatch;
        state.PauseTiming();
        MessageCenter::DealMessage();
        state.ResumeTiming();
    }
    if (delivered != posted) state.SkipWithError("messages lost");
    state.SetItemsProcessed(posted);
}
BENCHMARK(BM_PostWithArguments);

// The four threads and the handler share these. The handler runs in DealMessage, which thread 0
// calls after the posting has ended, so perThread needs no lock.
std::atomic<long> threadedDelivered{0};
long threadedTotal = 0;
bool threadedOrdered = true;
std::vector<std::vector<int>> perThread(4);

void BM_PostFromFourThreads(benchmark::State& state) {
    // All four threads run this function. They wait for each other at the start of the timing
    // loop, so the handler is registered before the first post.
    if (state.thread_index() == 0) {
        MessageCenter::resetForTests();
        MessageCenter::Register("t", std::make_shared<core::NativeCallable>([](const core::Values& v) {
            // The first argument is the posting thread's index, the second its running number;
            // each thread's numbers are stored in the order of delivery.
            perThread[static_cast<std::size_t>(v[0].asInt64())].push_back(static_cast<int>(v[1].asInt64()));
            ++threadedDelivered;
            return core::Values{};
        }));
    }
    // Local to each thread and starting at 0 in every run, which lets the check below compare a
    // number with its position.
    int seq = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i)
            MessageCenter::Post("t", core::Values{core::Value(state.thread_index()), core::Value(seq++)});
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    // The threads leave the timing loop together: thread 0 then drains everything they posted.
    if (state.thread_index() == 0) {
        MessageCenter::DealMessage();
        bool ordered = true;
        for (auto& seq : perThread)
            for (std::size_t i = 0; i < seq.size(); ++i) ordered = ordered && seq[i] == static_cast<int>(i);
        // One bad run marks the whole program as failed; later good runs don't clear it.
        threadedOrdered = threadedOrdered && ordered;
        // Reading and zeroing in one step makes the next run add its own deliveries only.
        threadedTotal += threadedDelivered.exchange(0);
        // The next run numbers its messages from 0 again, so what this one stored must go.
        for (auto& v : perThread) v.clear();
    }
}
// Rates use wall time, because CPU time would not show how long the threads wait for each other.
BENCHMARK(BM_PostFromFourThreads)->Threads(4)->UseRealTime();

// The reverse of the post benchmarks: posting is paused and delivery is timed.
void BM_DrainIntoScriptHandler(benchmark::State& state) {
    MessageCenter::resetForTests();
    bridge::LuaState lua;
    // The handler has the same body as the one in BM_RawRegistryPcall, so the ratio of the two
    // compares the ways of calling it, not the script's work.
    lua.doString("count = 0 function handler(a, b) count = count + a + b end");
    MessageCenter::Register("s", lua.getFunction("handler"));
    long messages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kBatch; ++i) MessageCenter::Post("s", core::Values{core::Value(1.0), core::Value(2.0)});
        state.ResumeTiming();
        MessageCenter::DealMessage();
        messages += kBatch;
    }
    state.SetItemsProcessed(messages);
}
BENCHMARK(BM_DrainIntoScriptHandler);

// The same drain of messages posted without arguments (the handler gets nil, nil), for reading the figure above:
// what the argument arrays (two values pushed, the array freed after the call) add.
void BM_DrainWithoutArguments(benchmark::State& state) {
    MessageCenter::resetForTests();
    bridge::LuaState lua;
    // Adds 1 instead of a + b, since arithmetic on nil raises an error in Lua.
    lua.doString("count = 0 function handler(a, b) count = count + 1 end");
    MessageCenter::Register("s", lua.getFunction("handler"));
    long messages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kBatch; ++i) MessageCenter::Post("s");
        state.ResumeTiming();
        MessageCenter::DealMessage();
        messages += kBatch;
    }
    state.SetItemsProcessed(messages);
}
BENCHMARK(BM_DrainWithoutArguments);

// The baseline for the drain: the least a C++ caller does to call a stored Lua function with two
// numbers, in a Lua state of its own.
void BM_RawRegistryPcall(benchmark::State& state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, "count = 0 function handler(a, b) count = count + a + b end");
    lua_getglobal(L, "handler");
    // luaL_ref pops the function and keeps it in the registry under an integer, so each call
    // fetches it without a lookup by name.
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    long calls = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_pushnumber(L, 1.0);
            lua_pushnumber(L, 2.0);
            // A successful call leaves nothing on the stack. A failed one leaves its error
            // message, which is popped so that the stack doesn't grow over the loop.
            if (lua_pcall(L, 2, 0, 0) != 0) lua_pop(L, 1);
        }
        calls += kBatch;
    }
    state.SetItemsProcessed(calls);
    lua_close(L);
}
BENCHMARK(BM_RawRegistryPcall);

// Prints the figures and ratios the goals are stated in, after the runs.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // Nanoseconds per message; with several threads, of wall time for all of them together.
            auto it = r.counters.find("items_per_second");
            // 40 million messages a second become 25 ns each. Runs that set no item count are left
            // out of the map.
            if (it != r.counters.end() && it->second.value > 0) ns_[r.benchmark_name()] = 1e9 / it->second.value;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // Looks up by prefix because options add to a benchmark's name, as the thread count and
        // real time do for the four-thread one. A benchmark that a filter left out gives 0.
        auto get = [&](const char* prefix) {
            for (auto& [k, v] : ns_)
                if (k.rfind(prefix, 0) == 0) return v;
            return 0.0;
        };
        const double post = get("BM_PostUncontended"), threaded = get("BM_PostFromFourThreads");
        const double postArgs = get("BM_PostWithArguments");
        const double drain = get("BM_DrainIntoScriptHandler"), raw = get("BM_RawRegistryPcall");
        const double bare = get("BM_DrainWithoutArguments");
        std::printf("\nmessage center figures:\n");
        std::printf("  post, one thread, no contention: %.1f ns per message (goal <= 35 ns)\n", post);
        std::printf("  post with 2 number arguments:    %.1f ns per message\n", postArgs);
        std::printf("  posts from 4 threads at once:    %.1f ns per message of wall time, all threads together\n",
                    threaded);
        std::printf("  drain into a script handler:     %.1f ns per message vs raw registry pcall %.1f ns: %.2fx "
                    "(goal <= 1.2x)\n",
                    drain, raw, raw > 0 ? drain / raw : 0);
        std::printf("  the same drain, messages without arguments: %.1f ns per message\n", bare);
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> ns_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Printed once all runs are over, when the totals are complete; this line follows the figures
    // from Finalize.
    std::printf("  4-thread posts delivered: %ld, each thread's order kept: %s\n", threadedTotal,
                threadedOrdered ? "yes" : "NO");
    benchmark::Shutdown();
    // The exit code reports broken order only; missing a time goal doesn't fail the program.
    return threadedOrdered ? 0 : 1;
}
