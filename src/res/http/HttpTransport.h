#pragma once
// The HTTP transport: one-shot GET and POST requests (raw bodies and multipart forms) whose completions run on
// the main thread, inside pump(), which the frame loop calls once per frame in its transport-pump phase. The
// real backend drives a libcurl multi handle from pump(); the null backend fails every request (offline runs).
//
// Every backend holds to the same rules: only http and https, for redirects too, at most 5 redirects; TLS
// peers verified; a connect and a whole-request time-out; answer bodies capped (pictures by their own cap),
// announced or not; a POST body goes out as it is with a Content-Length and no content type or Expect header.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "res/http/HttpTransportSettings.h"

namespace hearth::res {

// How a request ended. Finished means an answer arrived (whatever its status); the others are failures.
enum class HttpState { Finished, Error, Aborted, ConnectionTimedOut, TimedOut };
// "Finished", "Error", "Aborted", "ConnectionTimedOut", "TimedOut".
const char* httpStateName(HttpState state);

// One part of a multipart/form-data body. A part with a file name is a file field.
struct HttpFormPart {
    std::string name;
    std::string fileName;    // empty: a plain field
    std::string contentType; // empty: none written (the receiver's default)
    std::string data;
};

struct HttpRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    std::string url;
    // POST: the body, sent as it is. Ignored when `form` holds parts.
    std::string body;
    // POST: a multipart/form-data body of these parts (the one content type the transport writes itself).
    std::vector<HttpFormPart> form;
    // Extra header lines, "Name: value", sent as they are.
    std::vector<std::string> headers;
    // Overrides of the settings for this request; none: the settings' value.
    std::optional<std::size_t> maxBodyBytes;
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> timeout;
};

struct HttpResponse {
    HttpState state = HttpState::Error;
    long status = 0;           // Finished only: the final answer's status code
    std::string statusMessage; // Finished only: its reason phrase as sent (empty when none, as in HTTP/2)
    std::string body;
    std::string error; // failures: what went wrong, for log lines and callers that show it

    bool finished() const { return state == HttpState::Finished; }
    // An answer with a status from 200 to 299, or 304.
    bool succeeded() const { return finished() && ((status >= 200 && status <= 299) || status == 304); }
};

using HttpRequestId = std::uint64_t;
// Runs on the main thread inside pump(); may send, cancel and read freely (not pump).
using HttpCompletion = std::function<void(HttpResponse&)>;

class HttpTransport {
public:
    virtual ~HttpTransport() = default;

    // Main thread. Starts the request and returns at once. `done` runs exactly once, in a later pump(), never
    // inside send() (also for a request that could not be started). The URL must pass checkUrl().
    virtual HttpRequestId send(HttpRequest request, HttpCompletion done) = 0;
    // Main thread. Ends a running request as Aborted; its completion runs in the next pump(). False when the
    // request is unknown or has already ended.
    virtual bool cancel(HttpRequestId id) = 0;
    // Main thread, once per frame: advances every transfer without blocking (or waiting up to `wait` for
    // network activity while transfers run) and runs the completions of the requests that ended, in the order
    // they ended. A completion that throws is logged and the others still run. Returns how many ran. A call
    // from inside a completion does nothing.
    virtual std::size_t pump(std::chrono::milliseconds wait = std::chrono::milliseconds(0)) = 0;
    // Requests started whose completion has not run yet.
    virtual std::size_t pending() const = 0;

    // A picture's bytes: a GET whose answer is capped by http_max_image_bytes in place of the body cap. A PNG
    // or JPEG whose header declares a side longer than kMaxPictureSide pixels is refused before anyone
    // decodes it: the completion sees the state Error, an error saying so, and no body.
    HttpRequestId fetchPicture(std::string url, HttpCompletion done);
    static constexpr std::uint32_t kMaxPictureSide = 8192;

    struct PictureSize {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };
    // The size a PNG or JPEG declares in its header; none for other bytes or a header cut short.
    static std::optional<PictureSize> pictureSize(std::string_view bytes);
    // A multipart/form-data POST of `parts` (an avatar upload: one file part).
    HttpRequestId uploadForm(std::string url, std::vector<HttpFormPart> parts, HttpCompletion done);

    // Raises core::Error unless `url` is an absolute http or https address with a host.
    static void checkUrl(std::string_view url);
    // The address without user name, password, query and fragment: what log lines may show of it.
    static std::string redactUrl(std::string_view url);

    // ---- the process's transport (chosen and installed the way the WebSocket transport's is) ----
    // The backend the settings name (http_transport): curl, or the null one.
    static std::unique_ptr<HttpTransport> choose(const HttpTransportSettings& settings);
    // The process's transport, chosen on first use. Never destroyed (a completion may hold script callbacks,
    // which must not be released after the script state is gone).
    static HttpTransport& current();
    // Replaces the process's transport (the app at start, tests); the previous one is destroyed without
    // running its completions. Null: the next current() chooses again.
    static void install(std::unique_ptr<HttpTransport> transport);
    // Settings for the requests and downloads started from now on.
    static void configure(const HttpTransportSettings& settings);
    static HttpTransportSettings settings();
    // The frame's transport-pump phase: pumps the process's transport if one was made (none is made here).
    static std::size_t Pump(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
};

} // namespace hearth::res
