#include "host/MessageCenter.h"

#include <atomic>
#include <cstdint>

#include "bridge/LuaFunction.h"
#include "bridge/ProtectedCall.h"
#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::host {

namespace {

struct State {
    std::mutex critical;
    core::StringMap<MessageFunc> map;
    std::deque<MessageItem> quene;
    // Bumped (under the lock) whenever a handler may have changed: a drain then looks its handler up again.
    std::atomic<std::uint64_t> version{0};
    // Main thread: what a drain took from the queue in one go and has not delivered yet; they go before
    // anything posted later (a drain that stopped at a failing handler leaves the rest here for the next).
    std::deque<MessageItem> taken;
    std::atomic<std::size_t> takenLeft{0};

    State() { installCall(); }
    void installCall() {
        // "_call": element 0 is the callback, element 1 the array it gets.
        map[std::string(MessageCenter::kCall)] = std::make_shared<core::NativeCallable>([](const core::Values& v) {
            if (v.empty() || !v[0].isFunction() || !v[0].asFunction())
                throw core::Error("_call needs a callback as its first value");
            core::Values args;
            if (v.size() > 1 && !v[1].isNil()) args = core::ValueTraits<core::Values>::from(v[1]);
            v[0].asFunction()->call(args);
            return core::Values{};
        });
    }
};

// Names are short and mostly the same as the last message's: compared in place (a call of memcmp for a few
// bytes costs more than the compare).
bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

State& state() {
    static State* s = new State; // worker threads may post during exit: never destroyed
    return *s;
}

} // namespace

void MessageCenter::Register(const std::string& msg, MessageFunc func) {
    State& s = state();
    std::lock_guard lock(s.critical);
    s.map[msg] = std::move(func);
    s.version.fetch_add(1, std::memory_order_release);
}

void MessageCenter::Post(std::string msg, std::optional<core::Values> args) {
    State& s = state();
    std::lock_guard lock(s.critical);
    s.quene.push_back(MessageItem{std::move(msg), std::move(args)});
}

void MessageCenter::Call(MessageFunc func, core::Values args) {
    core::Values v;
    v.reserve(2);
    v.emplace_back(std::move(func));
    v.emplace_back(std::move(args));
    Post(std::string(kCall), std::move(v));
}

void MessageCenter::DealMessage() {
    State& s = state();
    static const core::Values empty;
    // The handler of the last message's name, looked up again only when the name or a handler changes.
    bool known = false;
    std::string name;
    std::uint64_t version = 0;
    MessageFunc handler;
    bridge::LuaFunction* script = nullptr; // the handler, when it is a script function
    for (;;) {
        if (s.taken.empty()) {
            // Lock once and take the whole queue.
            std::lock_guard lock(s.critical);
            if (s.quene.empty()) return;
            s.taken.swap(s.quene);
            s.takenLeft.store(s.taken.size(), std::memory_order_relaxed);
        }
        MessageItem item = std::move(s.taken.front());
        s.taken.pop_front();
        s.takenLeft.store(s.taken.size(), std::memory_order_relaxed);
        if (!known || s.version.load(std::memory_order_acquire) != version || !sameName(item.msg, name)) {
            std::lock_guard lock(s.critical);
            auto it = s.map.find(item.msg);
            handler = it != s.map.end() ? it->second : nullptr;
            version = s.version.load(std::memory_order_relaxed);
            name = item.msg;
            known = true;
            script = dynamic_cast<bridge::LuaFunction*>(handler.get());
        }
        if (!handler) continue; // no handler: dropped without a word
        const core::Values& args = item.args ? *item.args : empty;
        if (script) {
            script->invoke(args.data(), args.size());
        } else {
            handler->call(args);
        }
    }
}

std::size_t MessageCenter::pending() {
    State& s = state();
    std::lock_guard lock(s.critical);
    return s.quene.size() + s.takenLeft.load(std::memory_order_relaxed);
}

void MessageCenter::resetForTests() {
    State& s = state();
    std::lock_guard lock(s.critical);
    s.quene.clear();
    s.taken.clear();
    s.takenLeft.store(0, std::memory_order_relaxed);
    s.map.clear();
    s.installCall();
    s.version.fetch_add(1, std::memory_order_release);
}

namespace {
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<MessageCenter>(r, "MessageCenter")
        .staticMethod("Register", +[](const std::string& msg, MessageFunc func) { MessageCenter::Register(msg, std::move(func)); })
        .staticMethod("Post", +[](const std::string& msg, std::optional<core::Values> args) {
            MessageCenter::Post(msg, std::move(args));
        })
        .staticMethod("Call", +[](MessageFunc func, core::Values args) { MessageCenter::Call(std::move(func), std::move(args)); })
        .staticMethod("DealMessage", &MessageCenter::DealMessage);
});
} // namespace

} // namespace hearth::host
