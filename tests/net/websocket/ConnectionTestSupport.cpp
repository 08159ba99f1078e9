/*
 * Runs a connection test as a loop of frames: each turn pumps the transport, drains the message
 * center and then tests a condition. The constructor replaces process-wide hooks and the
 * destructor puts them back, so two harnesses must not overlap. Messages collect in events, which
 * waitFor reads through a moving cursor; log lines collect separately under a mutex.
 */
#include "ConnectionTestSupport.h"

#include <thread>

#include "host/HostServices.h"
#include "host/MessageCenter.h"
#include "net/websocket/WsTransport.h"

namespace hearth::net::test {

ConnectionHarness::ConnectionHarness(std::set<int> encrypted) {
    host::MessageCenter::resetForTests();
    host::MessageCenter::Register("Socket", std::make_shared<core::NativeCallable>([this](const core::Values& v) {
        SocketEvent e;
        e.client = v.at(0).as<WebSocketClient>();
        e.command = static_cast<int>(v.at(1).asInt64());
        // A nil payload stays an empty optional, so a test can tell it from an empty text.
        if (!v.at(2).isNil()) e.payload = v.at(2).asText();
        events.push_back(std::move(e));
        return core::Values{};
    }));
    answer([encrypted](const core::Values& args) -> std::optional<core::Values> {
        // Only the command in the second argument counts, so both questions get the same answer.
        return core::Values{core::Value(encrypted.count(static_cast<int>(args.at(1).asInt64())) > 0)};
    });
    sink_ = core::Log::addSink([this](core::LogLevel, std::string_view line) {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    });
    configure(WsTransportConfig{});
}

ConnectionHarness::~ConnectionHarness() {
    core::Log::removeSink(sink_);
    // scriptCall_ took its value when the members were initialised, before the constructor's call
    // to answer replaced the hook.
    host::HostServices::callFunction = scriptCall_;
    host::MessageCenter::resetForTests();
    WsTransport::configure(WsTransportConfig{});
}

void ConnectionHarness::answer(std::function<std::optional<core::Values>(const core::Values&)> mainCall) {
    host::HostServices::callFunction = [mainCall = std::move(mainCall)](const std::string& name,
                                                                       const core::Values& args) -> std::optional<core::Values> {
        if (name != "MainCall") return std::nullopt;
        return mainCall(args);
    };
}

void ConnectionHarness::configure(const WsTransportConfig& config) { WsTransport::configure(config); }

bool ConnectionHarness::runUntil(const std::function<bool()>& pred, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        WsTransport::pumpAll();
        host::MessageCenter::DealMessage();
        // Tested before the deadline, so even a bound of zero runs one full turn.
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::optional<SocketEvent> ConnectionHarness::waitFor(int command, std::chrono::milliseconds bound) {
    // Events are taken in order: the search goes on from just after the last one found.
    std::optional<SocketEvent> found;
    runUntil(
        [&] {
            // Events passed over are not seen again: with commands 1, 2, 3, waiting for 3 moves
            // the cursor to the end, and a later wait for 1 needs a new event.
            for (std::size_t i = cursor_; i < events.size(); ++i)
                if (events[i].command == command) {
                    found = events[i];
                    cursor_ = i + 1;
                    return true;
                }
            return false;
        },
        bound);
    return found;
}

void ConnectionHarness::settle(std::chrono::milliseconds span) {
    // The condition never holds, so the whole span is spent.
    runUntil([] { return false; }, span);
}

int ConnectionHarness::count(int command) const {
    int n = 0;
    // Covers the whole list, whatever waitFor has already passed.
    for (const auto& e : events) n += e.command == command;
    return n;
}

bool ConnectionHarness::logged(const std::string& fragment) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

std::vector<std::string> ConnectionHarness::logLines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

} // namespace hearth::net::test
