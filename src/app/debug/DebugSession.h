#pragma once
// One run's debugging session: the Debug Adapter Protocol requests of an editor (DapServer) answered on the
// main thread with the script debugger of the bridge. Between frames poll() takes what came; while a script
// is stopped the main thread stays inside stopped(), waiting for requests, until the editor continues or steps.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/debug/DapServer.h"
#include "bridge/debug/ScriptDebugger.h"

namespace hearth::app::debug {

class DebugSession : public bridge::debug::ScriptDebugger::Listener {
public:
    // Listens on 127.0.0.1:port; `luaRoot` is the game source folder's lua/ folder (empty for a package).
    DebugSession(int port, const std::string& luaRoot);
    ~DebugSession() override;

    int port() const { return server_.port(); }
    // Holds the caller until an editor has attached and sent configurationDone.
    void waitForConfiguration();
    // Answers what the editor sent since the last call (once a frame).
    void poll();
    // The run ends: the editor hears the exit status.
    void finish(int exitCode);

    // An editor's terminate request: how the run is asked to end.
    std::function<void()> onTerminate;

    bridge::debug::ScriptDebugger& debugger() { return debugger_; }

    void stopped(bridge::debug::StopReason reason, const std::string& text) override;
    void output(const std::string& text) override;
    void verified(const std::string& path, const bridge::debug::Breakpoint& breakpoint) override;

private:
    // Answers one request; true when it lets a stopped script go on.
    bool handle(const nlohmann::json& request);
    void respond(const nlohmann::json& request, nlohmann::json body = nlohmann::json::object());
    void fail(const nlohmann::json& request, const std::string& message);
    void event(const std::string& name, nlohmann::json body = nlohmann::json::object());
    nlohmann::json breakpointJson(const std::string& path, const bridge::debug::Breakpoint& b) const;

    DapServer server_;
    bridge::debug::ScriptDebugger debugger_;
    bool configured_ = false;
    bool stopped_ = false;
};

} // namespace hearth::app::debug
