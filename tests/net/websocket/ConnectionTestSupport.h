#pragma once
// What a connection test needs around a WebSocketClient: the "Socket" messages it posts, the log lines it
// writes, the scripts' answers to "NeedEncrypted"/"NeedDecrypted", and a frame loop that pumps the transport
// and drains the message center until something arrives (bounded, so a broken connection fails the test
// instead of hanging it).
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/Value.h"
#include "host/HostServices.h"
#include "net/websocket/WebSocketClient.h"
#include "net/websocket/WsTransportConfig.h"

namespace hearth::net::test {

struct SocketEvent {
    WebSocketClient* client = nullptr;
    int command = 0;
    std::optional<std::string> payload;
};

class ConnectionHarness {
public:
    // Commands whose payloads travel encrypted; the scripts' MainCall answers from this set.
    explicit ConnectionHarness(std::set<int> encrypted = {200});
    ~ConnectionHarness();

    // Replaces the scripts' MainCall answer for both questions (none = no values at all).
    void answer(std::function<std::optional<core::Values>(const core::Values&)> mainCall);
    void configure(const WsTransportConfig& config);

    // Frames until `pred` holds or the bound runs out; false when it ran out.
    bool runUntil(const std::function<bool()>& pred, std::chrono::milliseconds bound = std::chrono::seconds(20));
    // Frames until an event with this command (or status) arrives after the last one waited for; returns it,
    // or none when the bound ran out.
    std::optional<SocketEvent> waitFor(int command, std::chrono::milliseconds bound = std::chrono::seconds(20));
    // A few more frames, to show that nothing else arrives.
    void settle(std::chrono::milliseconds span = std::chrono::milliseconds(300));

    std::vector<SocketEvent> events;
    int count(int command) const;
    bool logged(const std::string& fragment) const;
    std::vector<std::string> logLines() const;

private:
    int sink_ = -1;
    host::HostServices::ScriptCall scriptCall_ = host::HostServices::callFunction; // put back at the end
    std::size_t cursor_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace hearth::net::test
