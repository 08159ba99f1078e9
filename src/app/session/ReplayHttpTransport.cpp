/*
 * Pairs the scripts' HTTP requests with their recorded answers by an id that counts up from 1 in
 * the order of the sends. send() reports the request to the session and parks its completion in
 * waiting_; pump() takes the "http" records that are due and runs the completion each one's "req"
 * names. cancel() only reports, so a cancelled request still waits for its recorded answer.
 */
#include "app/session/ReplayHttpTransport.h"

#include "app/session/HttpRecord.h"
#include "app/session/Session.h"
#include "core/Log.h"
#include "engine/object/Time.h"

namespace hearth::app::session {

res::HttpRequestId ReplayHttpTransport::send(res::HttpRequest request, res::HttpCompletion done) {
    checkUrl(request.url);
    const res::HttpRequestId id = nextRequest_++;
    nlohmann::json fields = HttpRecord::request(session_, request);
    fields["req"] = id;
    session_.sent("http.request", fields);
    waiting_[id] = std::move(done);
    return id;
}

bool ReplayHttpTransport::cancel(res::HttpRequestId id) {
    session_.sent("http.cancel", {{"req", waiting_.count(id) ? id : 0}});
    return waiting_.count(id) != 0;
}

std::size_t ReplayHttpTransport::pump(std::chrono::milliseconds) {
    // A pump called from inside a completion does nothing.
    if (pumping_) return 0;
    pumping_ = true;
    std::size_t ran = 0;
    for (const nlohmann::json& r : session_.replayer().due("http", engine::Time::frameCount)) {
        auto it = waiting_.find(r.value("req", 0));
        // A request the scripts did not make in this run: the check of their sends reports it.
        if (it == waiting_.end()) continue;
        // Taken out of the map before it runs, so a completion may send or cancel requests without
        // disturbing this step.
        res::HttpCompletion done = std::move(it->second);
        waiting_.erase(it);
        ++ran;
        if (!done) continue;
        try {
            res::HttpResponse response = HttpRecord::response(r);
            done(response);
        } catch (const std::exception& e) {
            core::Log::error(std::string("HTTP completion failed: ") + e.what());
        } catch (...) {
            core::Log::error("HTTP completion failed");
        }
    }
    pumping_ = false;
    return ran;
}

} // namespace hearth::app::session
