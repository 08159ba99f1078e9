#pragma once
// The offline HTTP transport (http_transport = null): every request fails with the state Error and says that
// the network is switched off. It keeps the transport's promises (a completion per request, in a later pump,
// on the main thread), so a game runs its failure paths headless without a network or a peer.
#include <deque>
#include <functional>

#include "res/http/HttpTransport.h"

namespace hearth::res {

class NullHttpTransport final : public HttpTransport {
public:
    static constexpr const char* kError = "the network is switched off (http_transport = null)";

    HttpRequestId send(HttpRequest request, HttpCompletion done) override;
    bool cancel(HttpRequestId id) override;
    std::size_t pump(std::chrono::milliseconds wait) override;
    std::size_t pending() const override { return queued_.size(); }

private:
    struct Queued {
        HttpRequestId id;
        HttpCompletion done;
        HttpState state;
    };
    std::deque<Queued> queued_;
    HttpRequestId nextId_ = 1;
    bool pumping_ = false;
};

} // namespace hearth::res
