/*
 * Wraps one HTTP request as an operation that scripts can wait on. Send() checks the address and
 * passes a copy of request_ to the current transport. A later pump runs the completion, which
 * stores the answer, sets the error text, completes the operation and then calls the script's
 * callback. Abort() only asks the transport to cancel, so an aborted request ends through that
 * same completion.
 */
#include "res/http/WebRequest.h"

#include <chrono>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "core/Log.h"
#include "core/TypeRegistry.h"

namespace hearth::res {

WebRequest::WebRequest(std::string url, std::string method) {
    request_.url = std::move(url);
    if (method == "POST") request_.method = HttpRequest::Method::Post;
    else if (method == "GET") request_.method = HttpRequest::Method::Get;
    else throw core::Error("WebRequest: method \"" + method + "\" is not GET or POST");
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    // Headers go out as raw lines, so a line break would start another header and a colon in the
    // name would shift where the value begins. A colon in the value is fine.
    if (name.empty() || name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
        throw core::Error("WebRequest.SetRequestHeader: \"" + name + "\" is not a header name and value");
    request_.headers.push_back(name + ": " + value);
}

void WebRequest::Send(core::CallableRef callback) {
    if (sent_) throw core::Error("WebRequest.SendWebRequest: " + HttpTransport::redactUrl(request_.url) + " was sent already");
    // Runs before sent_ is set, so a refused address leaves the request marked as unsent.
    HttpTransport::checkUrl(request_.url);
    sent_ = true;
    // Zero or less sets no override here, so the settings' time-out applies.
    if (timeout > 0) request_.timeout = std::chrono::seconds(timeout);
    // The completion keeps the request alive until it has run.
    auto self = std::static_pointer_cast<WebRequest>(shared_from_this());
    id_ = HttpTransport::current().send(request_, [self, callback](HttpResponse& r) {
        self->response_ = std::move(r);
        // An answer with status 404 is still Finished and leaves error_ empty; only transport
        // failures set it.
        if (!self->response_.finished())
            self->error_ = self->response_.error.empty() ? httpStateName(self->response_.state) : self->response_.error;
        // Comes after the response and error are stored, so whoever waits on the operation finds
        // them in place.
        self->complete();
        if (callback) callback->call(core::Values{core::Value(self)});
    });
}

void WebRequest::Abort() {
    // id_ holds a transport's id only once Send() has run, so an unsent request is left alone.
    if (sent_ && !isDone()) HttpTransport::current().cancel(id_);
}

static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<WebRequest>(r, "WebRequest", "Engine")
        .base<engine::AsyncOperation>()
        .constructor<std::string, std::string>()
        .staticMethod("Get", +[](const std::string& url) { return std::make_shared<WebRequest>(url, "GET"); })
        .staticMethod("Post", +[](const std::string& url, std::optional<std::string> body) {
            auto req = std::make_shared<WebRequest>(url, "POST");
            if (body) req->setBody(std::move(*body));
            return req;
        })
        .method("AddFormField", +[](WebRequest& w, const std::string& name, const std::string& value) {
            w.addFormField(HttpFormPart{name, "", "", value});
        })
        .property("url", &WebRequest::url)
        .property("method", &WebRequest::method)
        .field("timeout", &WebRequest::timeout)
        .property("responseCode", &WebRequest::responseCode)
        .property("text", &WebRequest::text)
        .property("bytes", +[](WebRequest& w) { return core::Bytes{w.text()}; })
        .property("error", +[](WebRequest& w) -> core::Value {
            return w.error().empty() ? core::Value() : core::Value(w.error());
        })
        .property("isNetworkError", &WebRequest::isNetworkError)
        .property("isHttpError", &WebRequest::isHttpError)
        .method("SetRequestHeader", &WebRequest::SetRequestHeader)
        .method("SendWebRequest", +[](WebRequest& w, std::optional<core::CallableRef> callback) {
            // Without a callback a null reference goes in, which the completion tests before
            // calling. Returning the request itself lets a script wait on the result of the call.
            w.Send(callback.value_or(nullptr));
            return std::static_pointer_cast<WebRequest>(w.shared_from_this());
        })
        .method("Abort", &WebRequest::Abort);
});

} // namespace hearth::res
