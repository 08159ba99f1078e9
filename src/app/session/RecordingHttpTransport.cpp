/*
 * Numbers each request, writes it before the inner transport gets it, and writes its answer before
 * the caller's completion runs. numbers_ maps inner ids to these numbers for cancel, which records
 * 0 for an id no longer running.
 */
#include "app/session/RecordingHttpTransport.h"

#include "app/session/HttpRecord.h"
#include "app/session/Session.h"

namespace hearth::app::session {

res::HttpRequestId RecordingHttpTransport::send(res::HttpRequest request, res::HttpCompletion done) {
    checkUrl(request.url); // a refused address is the scripts' error, not a request
    const int number = nextRequest_++;
    nlohmann::json fields = HttpRecord::request(session_, request);
    fields["req"] = number;
    session_.sent("http.request", fields);
    // The completion is built before the inner id is known, so it shares a cell filled when send
    // returns.
    auto id = std::make_shared<res::HttpRequestId>(0);
    *id = inner_->send(std::move(request), [this, number, id, done = std::move(done)](res::HttpResponse& r) {
        numbers_.erase(*id);
        nlohmann::json answer = HttpRecord::answer(session_, r);
        answer["req"] = number;
        session_.recorder().write("http.answer", std::move(answer));
        if (done) done(r);
    });
    numbers_[*id] = number;
    return *id;
}

bool RecordingHttpTransport::cancel(res::HttpRequestId id) {
    auto it = numbers_.find(id);
    session_.sent("http.cancel", {{"req", it == numbers_.end() ? 0 : it->second}});
    return inner_->cancel(id);
}

} // namespace hearth::app::session
