/*
 * Queues each request without any network activity and answers it from pump(). The state kept in a
 * queue entry decides which failure the completion sees.
 */
#include "res/http/NullHttpTransport.h"

#include "core/Log.h"

namespace hearth::res {

HttpRequestId NullHttpTransport::send(HttpRequest request, HttpCompletion done) {
    checkUrl(request.url); // the same input errors as the real transport
    const HttpRequestId id = nextId_++;
    queued_.push_back(Queued{id, std::move(done), HttpState::Error});
    return id;
}

bool NullHttpTransport::cancel(HttpRequestId id) {
    // The entry stays queued so that its completion still runs. Error here means not yet
    // cancelled, so a second cancel of the same id returns false.
    for (Queued& q : queued_)
        if (q.id == id && q.state == HttpState::Error) {
            q.state = HttpState::Aborted;
            return true;
        }
    return false;
}

std::size_t NullHttpTransport::pump(std::chrono::milliseconds) {
    if (pumping_) return 0;
    pumping_ = true;
    std::deque<Queued> batch;
    // A completion may call send(), which would invalidate iterators into queued_. After the swap,
    // its request waits for the next pump.
    batch.swap(queued_);
    for (Queued& q : batch) {
        HttpResponse r;
        r.state = q.state;
        r.error = q.state == HttpState::Aborted ? "the request was cancelled" : kError;
        if (!q.done) continue;
        try {
            q.done(r);
        } catch (const std::exception& e) {
            core::Log::error(std::string("HTTP completion failed: ") + e.what());
        } catch (...) {
            core::Log::error("HTTP completion failed");
        }
    }
    pumping_ = false;
    return batch.size();
}

} // namespace hearth::res
