/*
 * Sends GET and POST requests through the current HTTP transport and turns each outcome into log
 * lines and callbacks. Post and Get check the URL, log, build a request and pass it to send, which
 * ties the callbacks to it in a closure; the transport hands the response to that closure, and
 * Complete picks the callbacks to run. Nothing about a request is kept in the manager itself. The
 * registration at the end makes the class reachable from scripts.
 */
#include "net/http/HttpManager.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "res/util/Util.h"

namespace hearth::net {

namespace {

const char* const kNetworkError = "网络异常:";
const char* const kAddressLine = "http请求地址:";
const char* const kBodyLine = "http请求参数:";
const char* const kAnswerLine = "http响应:";
const char* const kFailureLine = "http 请求失败（";

void run(const core::CallableRef& callback, const core::Values& args, const char* which) {
    if (!callback) return;
    try {
        callback->call(args);
    } catch (const std::exception& e) {
        // One failing callback does not keep the others from running.
        res::Util::LogError(std::string("HttpManager ") + which + " failed: " + e.what());
    }
}

} // namespace

std::string HttpManager::DecodeUtf8(std::string_view in) {
    // U+FFFD in UTF-8. It takes three bytes, so replacing single bad bytes can make the result
    // longer than the input; the reserve is only a starting size.
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    const std::size_t n = in.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(in[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // Length of the sequence and the range its second byte must fall in (no overlongs, no surrogates,
        // nothing past U+10FFFF).
        std::size_t length = 0;
        // The narrowed bounds apply to the second byte only. E0 80 would begin an overlong form,
        // so E0 needs at least A0; ED A0 would begin the surrogate U+D800, so ED stops at 9F.
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) length = 2;
        else if (b == 0xE0) length = 3, lo = 0xA0;
        else if (b >= 0xE1 && b <= 0xEC) length = 3;
        else if (b == 0xED) length = 3, hi = 0x9F;
        else if (b >= 0xEE && b <= 0xEF) length = 3;
        else if (b == 0xF0) length = 4, lo = 0x90;
        else if (b >= 0xF1 && b <= 0xF3) length = 4;
        else if (b == 0xF4) length = 4, hi = 0x8F;
        // No length means the byte cannot lead a sequence: a stray continuation byte (80 to BF),
        // C0, C1, or F5 and above. Each gives its own replacement.
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        // The longest well-formed start of the sequence is replaced as one; decoding resumes at the byte that
        // broke it.
        std::size_t k = 1;
        // k counts the bytes accepted so far, lead included, and also stops at the end of the
        // input. For E4 BD 41 it ends at 2 of 3: one replacement is written and 41 is read next as
        // "A". For E0 80 it ends at 1, so 80 is then replaced separately.
        for (; k < length && i + k < n; ++k) {
            const auto c = static_cast<unsigned char>(in[i + k]);
            const unsigned char low = k == 1 ? lo : 0x80, high = k == 1 ? hi : 0xBF;
            if (c < low || c > high) break;
        }
        if (k == length) out.append(in.substr(i, length));
        else out += kReplacement;
        // k is at least 1, so the loop always advances.
        i += k;
    }
    return out;
}

void HttpManager::Complete(const res::HttpResponse& response, const Callbacks& callbacks) {
    if (!response.finished()) {
        // Without a finished exchange the error text carries the transport state's name instead of
        // a status code.
        run(callbacks.OnError, {core::Value(std::string(kNetworkError) + res::httpStateName(response.state))}, "OnError");
    } else if (response.succeeded()) {
        std::string text = DecodeUtf8(response.body);
        // Logged before the next line moves the text away.
        res::Util::Log(kAnswerLine + text);
        run(callbacks.OnResponse, {core::Value(std::move(text))}, "OnResponse");
    } else {
        const std::string code = std::to_string(response.status);
        res::Util::Log(kFailureLine + code + "): " + response.statusMessage);
        // Status 404 with the message "Not Found" reaches OnError as "(404):Not Found".
        run(callbacks.OnError, {core::Value("(" + code + "):" + response.statusMessage)}, "OnError");
    }
    // Reached even when the callback before it threw a std::exception, because run logs that and
    // returns.
    run(callbacks.OnFinish, {}, "OnFinish");
}

void HttpManager::send(res::HttpRequest request, Callbacks callbacks) {
    // The closure owns the callbacks, since the caller's arguments are gone by the time the answer
    // comes.
    res::HttpTransport::current().send(std::move(request), [callbacks = std::move(callbacks)](res::HttpResponse& r) {
        Complete(r, callbacks);
    });
}

void HttpManager::Post(const std::string& url, const std::optional<std::string>& reqData, core::CallableRef OnResponse,
                       core::CallableRef OnError, core::CallableRef OnFinish) {
    res::HttpTransport::checkUrl(url);
    res::Util::Log(kAddressLine + url);
    res::Util::Log(kBodyLine + reqData.value_or(std::string()));
    // Only null is refused; an empty text passes and is sent as an empty body.
    if (!reqData) throw core::Error("HttpManager.Post: reqData is null");
    res::HttpRequest request;
    request.method = res::HttpRequest::Method::Post;
    request.url = url;
    request.body = *reqData;
    send(std::move(request), Callbacks{std::move(OnResponse), std::move(OnError), std::move(OnFinish)});
}

void HttpManager::Get(const std::string& url, core::CallableRef OnResponse, core::CallableRef OnError,
                      core::CallableRef OnFinish) {
    res::HttpTransport::checkUrl(url);
    res::Util::Log(kAddressLine + url);
    res::HttpRequest request;
    request.url = url;
    send(std::move(request), Callbacks{std::move(OnResponse), std::move(OnError), std::move(OnFinish)});
}

std::shared_ptr<HttpManager> HttpManager::Shared() {
    // The singleton is never destroyed, so the host object's owner does nothing at the end.
    static const std::shared_ptr<HttpManager> shared(&Instance(), [](HttpManager*) {});
    return shared;
}

namespace {
using Callback = std::optional<core::CallableRef>;
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<HttpManager>(r, "HttpManager")
        .reflectionOnly()
        .staticProperty("Instance", +[] { return HttpManager::Shared(); })
        .method("Post", +[](HttpManager& m, const std::string& url, std::optional<std::string> reqData, Callback onResponse,
                            Callback onError, Callback onFinish) {
            // An omitted callback becomes a null reference, which run skips, while an omitted
            // reqData stays null so that Post raises its own error.
            m.Post(url, reqData, onResponse.value_or(nullptr), onError.value_or(nullptr), onFinish.value_or(nullptr));
        })
        .method("Get", +[](HttpManager& m, const std::string& url, Callback onResponse, Callback onError, Callback onFinish) {
            m.Get(url, onResponse.value_or(nullptr), onError.value_or(nullptr), onFinish.value_or(nullptr));
        });
});
} // namespace

} // namespace hearth::net
