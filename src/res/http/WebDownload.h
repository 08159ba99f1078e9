#pragma once
// The one-line fetch: WebDownload.New(url) starts a GET at once (WebDownload.New(url, body) a POST of the
// body) and is an operation scripts wait on, then read `text`, `bytes`, `error` and `responseCode` from; it is
// a WebRequest sent on creation. Dispose() abandons it.
#include "res/http/WebRequest.h"

namespace hearth::res {

class WebDownload : public WebRequest {
public:
    explicit WebDownload(std::string url) : WebRequest(std::move(url), "GET") {}
    WebDownload(std::string url, std::string body) : WebRequest(std::move(url), "POST") { setBody(std::move(body)); }

    static std::shared_ptr<WebDownload> start(std::shared_ptr<WebDownload> d);
};

} // namespace hearth::res
