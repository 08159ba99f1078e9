#pragma once
// A web request as scripts build one: WebRequest.Get(url) or WebRequest.Post(url, body), headers, a time-out,
// then SendWebRequest([callback]). It goes out through the process's HTTP transport (HttpTransport.h, with
// its limits and rules) and completes on the main thread in the frame's transport pump: the request is an
// asynchronous operation scripts may wait on, and the callback, when given, runs then with the request.
// A POST body is a string sent as it is, or form fields (AddFormField) sent as a multipart form.
#include <string>
#include <vector>

#include "core/Callable.h"
#include "engine/object/AsyncOperation.h"
#include "res/http/HttpTransport.h"

namespace hearth::res {

class WebRequest : public engine::AsyncOperation {
public:
    WebRequest(std::string url, std::string method);

    const std::string& url() const { return request_.url; }
    std::string method() const { return request_.method == HttpRequest::Method::Post ? "POST" : "GET"; }
    void setBody(std::string body) { request_.body = std::move(body); }
    void addFormField(HttpFormPart part) { request_.form.push_back(std::move(part)); }
    // "Name: value" is sent as it is; a name or value holding a line break is refused.
    void SetRequestHeader(const std::string& name, const std::string& value);
    // Seconds for the whole request; 0: the transport's setting.
    int timeout = 0;

    // Starts the request; raises when it was sent already or the URL is not an http(s) address.
    void Send(core::CallableRef callback = nullptr);
    // Ends a running request as aborted (its completion still comes, in the next pump).
    void Abort();
    bool sent() const { return sent_; }

    // After completion: the answer's status (0 without one), the body, and what went wrong (empty when an
    // answer arrived, whatever its status).
    long responseCode() const { return response_.status; }
    const std::string& text() const { return response_.body; }
    const std::string& error() const { return error_; }
    bool isNetworkError() const { return isDone() && !response_.finished(); }
    bool isHttpError() const { return isDone() && response_.finished() && response_.status >= 400; }

private:
    HttpRequest request_;
    HttpResponse response_;
    std::string error_;
    HttpRequestId id_ = 0;
    bool sent_ = false;
};

} // namespace hearth::res
