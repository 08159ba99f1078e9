#pragma once
// One-shot HTTP GET and POST requests with text answers, for scripts (through the run-time class lookup) and
// host code. Each request logs itself, and its completion, on the main thread, calls OnResponse with the
// answer body as text or OnError with an error text, then OnFinish; a null callback is skipped, the others
// still run. An answer with status 200-299 or 304 succeeds; any other status, and every network failure,
// abort or time-out, goes to OnError. The answer is not parsed: that is the caller's business.
//
// Time-outs are the transport's: 10 s to connect and 20 s for the whole request unless the settings
// (http_connect_timeout, http_request_timeout) say otherwise.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Object.h"
#include "core/Value.h"
#include "res/http/HttpTransport.h"
#include "res/util/SingletonObject.h"

namespace hearth::net {

// A record of an answer's text; declared for scripts that want one, filled and read by no operation here.
struct HttpServerRspData {
    std::string response_data;
};

class HttpManager : public core::Object, public res::SingletonObject<HttpManager> {
public:
    // OnResponse and OnError take one text; OnFinish takes nothing. Any may be null.
    struct Callbacks {
        core::CallableRef OnResponse;
        core::CallableRef OnError;
        core::CallableRef OnFinish;
    };

    // Sends `reqData` as the body, as it is, with a Content-Length and no content type. Logs
    // "http请求地址:<url>" and "http请求参数:<reqData>". A malformed `url` raises before anything is logged or
    // sent; a null `reqData` raises after the two log lines, and nothing is sent. No callback runs then.
    void Post(const std::string& url, const std::optional<std::string>& reqData, core::CallableRef OnResponse,
              core::CallableRef OnError, core::CallableRef OnFinish);
    // Sends a GET with no body. Logs "http请求地址:<url>"; a malformed `url` raises before that.
    void Get(const std::string& url, core::CallableRef OnResponse, core::CallableRef OnError, core::CallableRef OnFinish);

    // The completion of one request, as the transport reports it (main thread).
    static void Complete(const res::HttpResponse& response, const Callbacks& callbacks);
    // `bytes` read as UTF-8 text: every ill-formed sequence becomes U+FFFD, as a UTF-8 decoder does.
    static std::string DecodeUtf8(std::string_view bytes);

    // The instance as a host object for scripts (it lives until the process ends).
    static std::shared_ptr<HttpManager> Shared();

private:
    friend class res::SingletonObject<HttpManager>;
    HttpManager() = default;

    void send(res::HttpRequest request, Callbacks callbacks);
};

} // namespace hearth::net
