#pragma once
// The real HTTP transport: every request is an easy handle on one libcurl multi handle, which pump() drives
// without blocking on the main thread; so transfers advance once per frame, connections are kept and reused
// between requests, and completions run on the main thread without any lock. At most
// http_max_host_connections connections go to one host at a time; further requests wait their turn.
#include <curl/curl.h>

#include <deque>
#include <map>
#include <memory>

#include "res/http/HttpTransport.h"

namespace hearth::res {

class CurlEasy;

class CurlTransport final : public HttpTransport {
public:
    CurlTransport();
    ~CurlTransport() override;

    HttpRequestId send(HttpRequest request, HttpCompletion done) override;
    bool cancel(HttpRequestId id) override;
    std::size_t pump(std::chrono::milliseconds wait) override;
    std::size_t pending() const override { return running_.size() + ended_.size(); }

private:
    struct Transfer;
    struct Ended {
        std::unique_ptr<Transfer> transfer;
        HttpResponse response;
    };

    void end(std::unique_ptr<Transfer> transfer, HttpResponse response);
    void collectFinished();

    CURLM* multi_ = nullptr;
    HttpRequestId nextId_ = 1;
    std::map<HttpRequestId, std::unique_ptr<Transfer>> running_;
    std::deque<Ended> ended_;
    bool pumping_ = false;
};

} // namespace hearth::res
