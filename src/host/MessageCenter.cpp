#include "host/MessageCenter.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::host {

namespace {

struct State {
    std::mutex critical;
    core::StringMap<MessageFunc> map;
    std::deque<MessageItem> quene;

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

State& state() {
    static State* s = new State; // worker threads may post during exit: never destroyed
    return *s;
}

} // namespace

void MessageCenter::Register(const std::string& msg, MessageFunc func) {
    State& s = state();
    std::lock_guard lock(s.critical);
    s.map[msg] = std::move(func);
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
    for (;;) {
        MessageItem item;
        MessageFunc handler;
        {
            std::lock_guard lock(s.critical);
            if (s.quene.empty()) return;
            item = std::move(s.quene.front());
            s.quene.pop_front();
            if (auto it = s.map.find(item.msg); it != s.map.end()) handler = it->second;
        }
        if (!handler) continue; // no handler: dropped without a word
        handler->call(item.args ? *item.args : empty);
    }
}

std::size_t MessageCenter::pending() {
    State& s = state();
    std::lock_guard lock(s.critical);
    return s.quene.size();
}

void MessageCenter::resetForTests() {
    State& s = state();
    std::lock_guard lock(s.critical);
    s.quene.clear();
    s.map.clear();
    s.installCall();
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
