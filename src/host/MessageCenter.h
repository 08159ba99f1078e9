#pragma once
// The one road from any thread into the script world: a named message with an array of values is posted from
// anywhere, and the main thread delivers every posted message, in posting order, to the handler registered
// under its name when the script host drains the queue once per frame.
//
// A handler (MessageFunc) is a callable that takes one array of values; a script function standing for one
// receives the elements as separate arguments. One lock guards the handler map and the queue; it is never held
// while a handler runs, so handlers may register, post and call freely.
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/TypeRegistry.h"
#include "core/Value.h"

namespace hearth::host {

using MessageFunc = core::CallableRef;

struct MessageItem {
    std::string msg;
    std::optional<core::Values> args; // none: the handler gets an empty array
};

class MessageCenter {
public:
    // The name of the built-in message that runs a callback with an array: [callback, array].
    static constexpr std::string_view kCall = "_call";

    // Any thread. Replaces an earlier handler of that name; queued messages go to the new one.
    static void Register(const std::string& msg, MessageFunc func);
    // Any thread.
    static void Post(std::string msg, std::optional<core::Values> args = std::nullopt);
    // Any thread: runs `func` with `args` on the main thread during the next drain.
    static void Call(MessageFunc func, core::Values args);
    // Main thread only. Delivers until the queue is empty, including messages posted meanwhile. A handler's
    // error stops the drain there (the failing item is already gone; the rest wait) and propagates.
    static void DealMessage();

    // For tests and tools: how many messages wait.
    static std::size_t pending();
    // For tests: forgets every handler but "_call" and every queued message.
    static void resetForTests();
};

} // namespace hearth::host
