#include "host/MessageCenter.h"

#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#include "bridge/LuaFunction.h"
#include "bridge/ProtectedCall.h"
#include "bridge/RefHub.h"
#include "bridge/Runtime.h"
#include "core/ClassBuilder.h"
#include "core/Error.h"

namespace hearth::host {

namespace {

// A message as the queue holds it: its name and up to kInline values in the item itself, so that delivering and
// dropping it frees nothing (the array they were posted in is freed by the poster, on its own thread); longer
// arrays are kept as they came.
class Queued {
public:
    static constexpr std::size_t kInline = 2;

    Queued(std::string msg, std::optional<core::Values>&& args) : msg_(std::move(msg)) {
        if (!args) return;
        if (args->size() > kInline) {
            more_ = std::move(*args);
            return;
        }
        for (core::Value& v : *args) new (slot(count_++)) core::Value(std::move(v));
    }
    Queued(Queued&& o) noexcept : msg_(std::move(o.msg_)), more_(std::move(o.more_)), count_(o.count_) {
        for (std::uint32_t i = 0; i < count_; ++i) new (slot(i)) core::Value(std::move(*o.slot(i)));
    }
    Queued(const Queued&) = delete;
    Queued& operator=(const Queued&) = delete;
    Queued& operator=(Queued&& o) noexcept {
        if (this == &o) return *this;
        destroyValues();
        msg_ = std::move(o.msg_);
        more_ = std::move(o.more_);
        count_ = o.count_;
        for (std::uint32_t i = 0; i < count_; ++i) new (slot(i)) core::Value(std::move(*o.slot(i)));
        return *this;
    }
    ~Queued() { destroyValues(); }

    const std::string& msg() const { return msg_; }
    const core::Value* values() const { return count_ ? slot(0) : more_.data(); }
    std::size_t size() const { return count_ ? count_ : more_.size(); }
    // Moves the values into `array` (its old content dropped), for a handler that takes one array.
    void moveInto(core::Values& array) {
        array.clear();
        if (!count_) {
            array.swap(more_);
            return;
        }
        for (std::uint32_t i = 0; i < count_; ++i) array.push_back(std::move(*slot(i)));
    }

private:
    void destroyValues() {
        for (std::uint32_t i = 0; i < count_; ++i) {
            // Nil, booleans and numbers own nothing: nothing to run for them.
            if (slot(i)->kind() > core::ValueKind::Double) slot(i)->~Value();
        }
        count_ = 0;
    }
    core::Value* slot(std::size_t i) { return std::launder(reinterpret_cast<core::Value*>(storage_)) + i; }
    const core::Value* slot(std::size_t i) const {
        return std::launder(reinterpret_cast<const core::Value*>(storage_)) + i;
    }

    std::string msg_;
    core::Values more_;
    std::uint32_t count_ = 0;
    alignas(core::Value) unsigned char storage_[kInline * sizeof(core::Value)];
};

// Messages in posting order, in blocks of kSize items built in place: posting never moves an item, and the
// drain delivers each where it lies. Blocks whose items were all delivered come back for reuse.
struct Block {
    static constexpr std::uint32_t kSize = 64;
    Block* next = nullptr;
    std::uint32_t begin = 0; // the first item not delivered yet
    std::uint32_t end = 0;   // one past the last item built
    alignas(Queued) unsigned char storage[kSize * sizeof(Queued)];

    Queued* at(std::uint32_t i) { return std::launder(reinterpret_cast<Queued*>(storage)) + i; }
    void clear() {
        for (std::uint32_t i = 0; i < end; ++i) at(i)->~Queued();
        begin = end = 0;
        next = nullptr;
    }
};

struct Chain {
    Block* head = nullptr;
    Block* tail = nullptr;
    std::size_t count = 0; // items not delivered yet
};

struct State {
    // Blocks kept for reuse beyond which delivered ones are freed (a burst does not stay resident).
    static constexpr std::size_t kPoolLimit = 16;

    std::mutex critical;
    core::StringMap<MessageFunc> map;
    Chain posted;          // under the lock
    Block* pool = nullptr; // under the lock: empty blocks for the posters
    std::size_t pooled = 0;
    // Bumped (under the lock) whenever a handler may have changed: a drain then looks its handler up again.
    std::atomic<std::uint64_t> version{0};
    // Main thread: what a drain took from the queue in one go; it goes before anything posted later (a drain
    // that stopped at a failing handler leaves the rest here for the next). `spent` holds the delivered blocks
    // until the drain next takes the lock.
    Chain taken;
    Block* spent = nullptr;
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
    // Under the lock: a block with room at the end of the posted chain.
    Block* postingBlock() {
        if (posted.tail && posted.tail->end < Block::kSize) return posted.tail;
        Block* b = pool;
        if (b) {
            pool = b->next;
            --pooled;
            b->next = nullptr;
        } else {
            b = new Block;
        }
        (posted.tail ? posted.tail->next : posted.head) = b;
        posted.tail = b;
        return b;
    }
    // Under the lock: the blocks the drain finished go back to the pool, or are freed past its limit.
    void recycleSpent() {
        while (Block* b = spent) {
            spent = b->next;
            if (pooled < kPoolLimit) {
                b->next = pool;
                pool = b;
                ++pooled;
            } else {
                delete b;
            }
        }
    }
    static void freeChain(Block* b) {
        while (b) {
            Block* next = b->next;
            b->clear();
            delete b;
            b = next;
        }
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
    Block* b = s.postingBlock();
    new (b->at(b->end)) Queued(std::move(msg), std::move(args));
    ++b->end;
    ++s.posted.count;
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
    // The handler of the last message's name, looked up again only when the name or a handler changes.
    bool known = false;
    std::string name;
    std::uint64_t version = 0;
    MessageFunc handler;
    bridge::LuaFunction* script = nullptr; // the handler, when it is a script function
    // The traceback handler for the script handlers of one state, kept on its stack while the drain runs.
    std::optional<bridge::HandlerSlot> slot;
    const bridge::RefHub* slotHub = nullptr;
    bool inSlot = false;
    core::Values scratch; // the array a native handler gets, reused from message to message
    for (;;) {
        Block* b = s.taken.head;
        if (b == nullptr) {
            // Lock once and take the whole queue.
            std::lock_guard lock(s.critical);
            s.recycleSpent();
            if (s.posted.head == nullptr) return;
            s.taken = s.posted;
            s.posted = Chain{};
            s.takenLeft.store(s.taken.count, std::memory_order_relaxed);
            continue;
        }
        if (b->begin == b->end) {
            // Every item of the block was delivered where it lies and nothing refers to it any more (a nested
            // drain may get here too, under a handler of ours): the block is done.
            s.taken.head = b->next;
            if (s.taken.head == nullptr) s.taken.tail = nullptr;
            b->clear();
            b->next = s.spent;
            s.spent = b;
            continue;
        }
        Queued& item = *b->at(b->begin++);
        --s.taken.count;
        s.takenLeft.store(s.taken.count, std::memory_order_relaxed);
        if (!known || s.version.load(std::memory_order_acquire) != version || !sameName(item.msg(), name)) {
            {
                std::lock_guard lock(s.critical);
                auto it = s.map.find(item.msg());
                handler = it != s.map.end() ? it->second : nullptr;
                version = s.version.load(std::memory_order_relaxed);
            }
            name = item.msg();
            known = true;
            script = dynamic_cast<bridge::LuaFunction*>(handler.get());
            // A script handler of the state whose traceback handler the drain keeps (the first state met
            // from the main thread) is called under it.
            inSlot = false;
            if (const bridge::Runtime* rt = script ? script->runtime() : nullptr) {
                if (!slot && rt->hub->onMainThread()) {
                    slot.emplace(*rt);
                    slotHub = rt->hub.get(); // the slot keeps it alive: no other hub gets its address
                }
                inSlot = rt->hub.get() == slotHub;
            }
        }
        if (!handler) continue; // no handler: dropped without a word
        if (script) {
            // The values are on the Lua stack before the function runs: once it runs, nothing here reads the
            // item again, so a nested drain may finish its block.
            if (inSlot)
                script->invokeUnder(slot->index(), item.values(), item.size());
            else
                script->invoke(item.values(), item.size());
        } else {
            // A native handler may run a nested drain while it holds its array: the values leave the item
            // first.
            item.moveInto(scratch);
            handler->call(scratch);
            scratch.clear();
        }
    }
}

std::size_t MessageCenter::pending() {
    State& s = state();
    std::lock_guard lock(s.critical);
    return s.posted.count + s.takenLeft.load(std::memory_order_relaxed);
}

void MessageCenter::resetForTests() {
    State& s = state();
    std::lock_guard lock(s.critical);
    State::freeChain(s.posted.head);
    State::freeChain(s.taken.head);
    State::freeChain(s.spent);
    State::freeChain(s.pool);
    s.posted = Chain{};
    s.taken = Chain{};
    s.spent = s.pool = nullptr;
    s.pooled = 0;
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
