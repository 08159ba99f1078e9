#pragma once
// The HTTP transport while a session is recorded: the real transport underneath; every request the scripts
// make (and cancel) and every answer that reaches a completion is written to the recording, by frame.
#include <map>
#include <memory>

#include "res/http/HttpTransport.h"

namespace hearth::app::session {

class Session;

class RecordingHttpTransport final : public res::HttpTransport {
public:
    RecordingHttpTransport(Session& session, std::unique_ptr<res::HttpTransport> inner)
        : session_(session), inner_(std::move(inner)) {}

    res::HttpRequestId send(res::HttpRequest request, res::HttpCompletion done) override;
    bool cancel(res::HttpRequestId id) override;
    std::size_t pump(std::chrono::milliseconds wait) override { return inner_->pump(wait); }
    std::size_t pending() const override { return inner_->pending(); }

private:
    Session& session_;
    std::unique_ptr<res::HttpTransport> inner_;
    int nextRequest_ = 1;
    std::map<res::HttpRequestId, int> numbers_; // the inner transport's ids of running requests
};

} // namespace hearth::app::session
