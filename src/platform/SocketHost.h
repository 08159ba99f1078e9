#pragma once
// The external host of `--host-socket PATH`: each call-out goes to another program as one JSON line and waits
// for its answer (HostProtocol); the messages it sends meanwhile and between calls are queued in
// engine::HostMessages and delivered in order with the next drain.
//
// Bad lines, answers nobody waits for and a connection that ends are logged ("external host: ..."); after the
// end every call raises. A call whose answer does not come within `timeoutSeconds` raises. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/HostActivity.h"
#include "platform/HostSocket.h"

namespace hearth::platform {

class SocketHost : public engine::HostActivity {
public:
    SocketHost(std::unique_ptr<HostSocket> socket, double timeoutSeconds);

    core::Value call(const std::string& method, const core::Values& args, Result result) override;
    std::string kind() const override { return "external"; }

    // Takes what the host sent since the last call or pump (no waiting).
    void pump();
    bool connected() const { return !socket_->closed(); }

private:
    struct Waiting {
        std::int64_t id = 0;
        bool done = false;
        core::Value value;
        std::string error;
        bool failed = false;
    };
    void take(std::vector<std::string>& lines, Waiting* waiting);

    std::unique_ptr<HostSocket> socket_;
    double timeout_;
    std::int64_t nextId_ = 0;
    std::int64_t lineNumber_ = 0;
};

} // namespace hearth::platform
