/*
 * Turns HTTP requests and answers into JSON for the recording, and a recorded answer back into a
 * response. Text and bodies pass through the Session on the way in, and response undoes the Base64
 * of the body; the request number is left to the caller to add.
 */
#include "app/session/HttpRecord.h"

#include "app/session/Session.h"
#include "core/Error.h"
#include "net/crypto/Base64.h"

namespace hearth::app::session {

namespace {

// The states response can restore; a recorded state missing from this list makes it throw.
constexpr res::HttpState kStates[] = {res::HttpState::Finished, res::HttpState::Error, res::HttpState::Aborted,
                                      res::HttpState::ConnectionTimedOut, res::HttpState::TimedOut};

} // namespace

nlohmann::json HttpRecord::request(const Session& s, const res::HttpRequest& r) {
    nlohmann::json j = {{"method", r.method == res::HttpRequest::Method::Post ? "POST" : "GET"}, {"url", s.text(r.url)}};
    // With form parts present the plain body is left out, and a GET's body is not recorded.
    if (r.method == res::HttpRequest::Method::Post && r.form.empty()) j["body"] = s.bytes(r.body);
    if (!r.form.empty()) {
        nlohmann::json parts = nlohmann::json::array();
        for (const res::HttpFormPart& p : r.form)
            parts.push_back({{"name", s.text(p.name)}, {"fileName", s.text(p.fileName)},
                             {"contentType", p.contentType}, {"data", s.bytes(p.data)}});
        j["form"] = parts;
    }
    if (!r.headers.empty()) {
        // The order is kept, so the same headers in another order make a different record.
        nlohmann::json headers = nlohmann::json::array();
        for (const std::string& h : r.headers) headers.push_back(s.text(h));
        j["headers"] = headers;
    }
    // Without a limit the field is absent, not null.
    if (r.maxBodyBytes) j["maxBodyBytes"] = *r.maxBodyBytes;
    return j;
}

nlohmann::json HttpRecord::answer(const Session& s, const res::HttpResponse& r) {
    return {{"state", res::httpStateName(r.state)}, {"status", r.status}, {"statusMessage", s.text(r.statusMessage)},
            {"body", s.bytes(r.body)}, {"error", s.text(r.error)}};
}

res::HttpResponse HttpRecord::response(const nlohmann::json& j) {
    res::HttpResponse r;
    const std::string state = j.at("state").get<std::string>();
    bool known = false;
    for (res::HttpState st : kStates)
        if (state == res::httpStateName(st)) {
            r.state = st;
            known = true;
        }
    if (!known) throw core::Error("replay: an HTTP answer of unknown state '" + state + "'");
    r.status = j.at("status").get<long>();
    r.statusMessage = j.at("statusMessage").get<std::string>();
    r.body = net::Base64::decode(j.at("body").get<std::string>());
    r.error = j.at("error").get<std::string>();
    return r;
}

} // namespace hearth::app::session
