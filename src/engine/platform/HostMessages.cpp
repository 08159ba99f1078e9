/*
 * Routes host text messages to whoever answers for the named object. send() tells the observer,
 * then asks the matching receivers, then looks the object up in the scene and calls its
 * components. post() only appends to a locked queue and drain() later hands that batch to send(),
 * so both routes share one delivery path.
 */
#include "engine/platform/HostMessages.h"

#include <deque>
#include <map>
#include <mutex>

#include "core/Error.h"
#include "core/Log.h"
#include "core/TypeRegistry.h"
#include "engine/scene/SceneObject.h"

namespace hearth::engine {

namespace {

struct State {
    std::mutex mutex; // guards the queue only: receivers and delivery are main-thread
    std::deque<HostMessage> queue;
    std::map<int, std::pair<std::string, HostMessages::Receiver>> receivers;
    // Not rewound by reset(), so an id kept from before a reset cannot remove a receiver added
    // after it.
    int nextId = 1;
};
State& state() {
    // Never freed, so a thread that posts while static objects are being destroyed still finds a
    // live mutex and queue.
    static State* s = new State;
    return *s;
}

// One component's method; a failing handler is logged and does not stop the others.
void invoke(Component& c, const core::MethodGroup& g, const std::string& object, const std::string& method,
            const std::string& arg) {
    const core::Value argument(arg);
    try {
        g.call(&c, &argument, 1);
    } catch (const std::exception& e) {
        core::Log::error("host message " + method + " to " + object + " failed: " + e.what());
    }
}

} // namespace

static HostMessages::Observer& observer() {
    static auto* o = new HostMessages::Observer;
    return *o;
}

bool HostMessages::send(const std::string& objectName, const std::string& method, const std::string& arg) {
    if (const Observer& o = observer()) o(HostMessage{objectName, method, arg});
    // Copies: a receiver may add or remove receivers.
    std::vector<Receiver> receivers;
    // The map is ordered by id, so receivers for one name are asked in the order they were added;
    // the first to return true ends the send.
    for (const auto& [id, entry] : state().receivers)
        if (entry.first == objectName) receivers.push_back(entry.second);
    for (const Receiver& r : receivers)
        if (r(method, arg)) return true;

    SceneObject* object = SceneObject::Find(objectName);
    if (!object) {
        core::Log::warning("host message " + method + ": no scene object named " + objectName);
        return false;
    }
    bool delivered = false;
    for (Component* c : object->GetComponents<Component>()) {
        const core::ClassInfo* cls = c->hostClass();
        const core::MethodGroup* g = cls ? cls->findMethod(method) : nullptr;
        if (!g) continue;
        invoke(*c, *g, objectName, method, arg);
        // Set even when invoke() caught an exception: the result says that a handler was found,
        // not that it succeeded.
        delivered = true;
    }
    if (!delivered) core::Log::warning("host message " + method + ": no component of " + objectName + " takes it");
    return delivered;
}

void HostMessages::setObserver(Observer o) { observer() = std::move(o); }

void HostMessages::post(HostMessage message) {
    std::lock_guard lock(state().mutex);
    state().queue.push_back(std::move(message));
}

int HostMessages::drain() {
    std::deque<HostMessage> batch;
    {
        // The lock covers only the swap. A handler that calls post() during delivery would
        // otherwise lock a mutex its own thread already holds.
        std::lock_guard lock(state().mutex);
        batch.swap(state().queue);
    }
    for (const HostMessage& m : batch) send(m.object, m.method, m.arg);
    return static_cast<int>(batch.size());
}

std::size_t HostMessages::pending() {
    std::lock_guard lock(state().mutex);
    return state().queue.size();
}

int HostMessages::addReceiver(const std::string& object, Receiver receiver) {
    const int id = state().nextId++;
    state().receivers.emplace(id, std::make_pair(object, std::move(receiver)));
    return id;
}

void HostMessages::removeReceiver(int id) { state().receivers.erase(id); }

void HostMessages::reset() {
    {
        std::lock_guard lock(state().mutex);
        state().queue.clear();
    }
    state().receivers.clear();
}

} // namespace hearth::engine
