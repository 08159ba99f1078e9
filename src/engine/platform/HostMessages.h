#pragma once
// Messages from the host application into the game: a method name and one text argument, addressed to a
// scene object by name. The engine's send-message mechanism delivers one to every component of that object
// whose class has a method of that name (in component order), through the type registry.
//
// Host code that stands in for a scene object (an SDK backend, a test) adds a receiver for an object name:
// messages to that name go to the receiver first and to the scene object only when the receiver declines.
//
// send() delivers at once (main thread). post() may be called from any thread: the message waits in a queue
// that drain() empties in posting order (the app drains it in the frame's platform-events phase), so a host
// that answers inside a call-out never re-enters the caller. Engine::reset() empties queue and receivers.
#include <functional>
#include <string>

namespace hearth::engine {

struct HostMessage {
    std::string object, method, arg;
};

class HostMessages {
public:
    // True when something took the message; false (and a warning naming object and method) otherwise.
    static bool send(const std::string& object, const std::string& method, const std::string& arg);
    static void post(HostMessage message);
    // Delivers every message posted so far (messages posted while draining wait for the next drain); returns
    // how many were delivered.
    static int drain();
    static std::size_t pending();

    // Returns true when it took the message.
    using Receiver = std::function<bool(const std::string& method, const std::string& arg)>;
    static int addReceiver(const std::string& object, Receiver receiver);
    static void removeReceiver(int id);

    // Sees every message as it is delivered (by send() or drain()), before anyone takes it: a recorded
    // session notes them. Null: none. Not emptied by reset().
    using Observer = std::function<void(const HostMessage& message)>;
    static void setObserver(Observer observer);

    static void reset();
};

} // namespace hearth::engine
