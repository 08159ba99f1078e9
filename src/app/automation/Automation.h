#pragma once
// `hearth run --automation PORT`: lets a test framework drive the game from outside over a WebSocket JSON
// protocol (AutomationServer carries it; README documents it). Requests are carried out on the main thread,
// at the start of a frame (beginFrame, from the platform-events phase, after scripted input) or between
// frames while the run is held (serveHeld). Input goes into the same sink as `--input` events; what takes
// frames (a tap, a drag, typed text, a wait) answers once its frames have run.
//
// Every request carries the token (the setting automation_token, else a random one printed at start),
// compared in constant time; a request without the right one gets an error and nothing else.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/automation/AutomationServer.h"

namespace hearth::engine {
class PlatformSink;
}

namespace hearth::app {

class Automation {
public:
    // Listens on 127.0.0.1:port (0: any free port); throws core::Error when it cannot.
    Automation(int port, std::string token, engine::PlatformSink& sink);
    ~Automation(); // answers what still waits: "the run ended"

    int port() const { return server_.port(); }
    const std::string& token() const { return token_; }

    // The start of a frame: new requests, then one step of every task under way.
    void beginFrame();
    // Paused with no frames to step: the run loop calls serveHeld() instead of running a frame.
    bool held() const { return paused_ && stepsLeft_ == 0; }
    // True for a frame run by "step" (the runner gives it the fixed frame time).
    bool stepping() const { return paused_ && stepsLeft_ > 0; }
    void serveHeld();

    // Equal texts, in a time that does not depend on where they differ.
    static bool sameToken(const std::string& given, const std::string& expected);
    // A new random token (hex of 16 bytes from the system).
    static std::string randomToken();

private:
    using Answer = std::function<void(const nlohmann::json&)>;
    // A task takes one step each frame start and returns true once it has answered.
    using Task = std::function<bool()>;

    void handle(const AutomationServer::Request& request);
    void perform(const nlohmann::json& request, const std::shared_ptr<AutomationServer::Reply>& reply);

    AutomationServer server_;
    std::string token_;
    engine::PlatformSink& sink_;
    std::vector<Task> tasks_;
    bool paused_ = false;
    long stepsLeft_ = 0;
    std::shared_ptr<AutomationServer::Reply> stepReply_;
    std::function<void()> stepAnswer_;
    std::vector<std::shared_ptr<AutomationServer::Reply>> open_; // answered at the end of the run
};

} // namespace hearth::app
