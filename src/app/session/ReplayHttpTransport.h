#pragma once
// The HTTP transport while a session is replayed: no network. Each request of the scripts is checked against
// the recording, and its recorded answer runs its completion in the transport-pump phase of the recorded frame.
#include <map>

#include "res/http/HttpTransport.h"

namespace hearth::app::session {

class Session;

class ReplayHttpTransport final : public res::HttpTransport {
public:
    explicit ReplayHttpTransport(Session& session) : session_(session) {}

    res::HttpRequestId send(res::HttpRequest request, res::HttpCompletion done) override;
    bool cancel(res::HttpRequestId id) override;
    std::size_t pump(std::chrono::milliseconds wait) override;
    std::size_t pending() const override { return waiting_.size(); }

private:
    Session& session_;
    res::HttpRequestId nextRequest_ = 1;
    std::map<res::HttpRequestId, res::HttpCompletion> waiting_;
    bool pumping_ = false;
};

} // namespace hearth::app::session
