#include "engine/platform/HostBridge.h"

#include "engine/platform/NullHostActivity.h"

namespace hearth::engine {

namespace {
struct State {
    std::shared_ptr<HostActivity> activity;
    int lookups = 0;
};
State& state() {
    // Never destroyed: script state may still hold the activity while static destructors run.
    static State* s = new State;
    return *s;
}
} // namespace

std::shared_ptr<HostActivity> HostBridge::currentActivity() {
    State& s = state();
    ++s.lookups;
    if (!s.activity) s.activity = std::make_shared<NullHostActivity>();
    return s.activity;
}

void HostBridge::install(std::shared_ptr<HostActivity> activity) { state().activity = std::move(activity); }

int HostBridge::lookups() { return state().lookups; }

void HostBridge::reset() {
    state().activity.reset();
    state().lookups = 0;
}

} // namespace hearth::engine
