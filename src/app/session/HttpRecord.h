#pragma once
// HTTP requests and answers as a recording holds them: the request's fields (channel "http.request", sent by
// the scripts) and the answer that reached its completion ("http.answer"), both by request number (from 1,
// in the order the requests were made).
#include <nlohmann/json.hpp>

#include "res/http/HttpTransport.h"

namespace hearth::app::session {

class Session;

struct HttpRecord {
    static nlohmann::json request(const Session& session, const res::HttpRequest& request);
    static nlohmann::json answer(const Session& session, const res::HttpResponse& response);
    // Throws core::Error for a record this build cannot read.
    static res::HttpResponse response(const nlohmann::json& record);
};

} // namespace hearth::app::session
