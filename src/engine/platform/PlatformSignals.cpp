#include "engine/platform/PlatformSignals.h"

#include <csignal>
#include <mutex>

namespace hearth::engine {

namespace {

volatile std::sig_atomic_t pending = 0;  // signals not yet taken
volatile std::sig_atomic_t received = 0; // signals since install

struct Installed {
    std::mutex mutex;
    int count = 0;
    struct sigaction oldInt {}, oldTerm {};
};

Installed& installed() {
    static Installed s;
    return s;
}

extern "C" void onSignal(int sig) {
    received = received + 1;
    if (received > 1) {
        // The game did not stop after the first one: end now, the way the signal normally would.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    pending = 1;
}

} // namespace

void PlatformSignals::install() {
    Installed& s = installed();
    std::lock_guard lock(s.mutex);
    if (s.count++ > 0) return;
    pending = 0;
    received = 0;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &s.oldInt);
    sigaction(SIGTERM, &action, &s.oldTerm);
}

void PlatformSignals::uninstall() {
    Installed& s = installed();
    std::lock_guard lock(s.mutex);
    if (s.count == 0 || --s.count > 0) return;
    sigaction(SIGINT, &s.oldInt, nullptr);
    sigaction(SIGTERM, &s.oldTerm, nullptr);
}

bool PlatformSignals::takeQuitRequest() {
    if (!pending) return false;
    pending = 0;
    return true;
}

} // namespace hearth::engine
