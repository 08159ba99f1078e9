/*
 * Keeps one HTTP transport and its settings for the whole process and checks, redacts and wraps
 * addresses for requests. The transport is made on the first current() call from the settings
 * stored by then, or supplied by install(); one mutex guards both. fetchBytes and uploadForm only
 * fill in a request and hand it to the backend's send.
 */
#include "res/HttpTransport.h"

#include <curl/curl.h>

#include <mutex>

#include "core/Error.h"
#include "res/CurlEasy.h"
#include "res/CurlTransport.h"
#include "res/HttpTransportNull.h"

namespace hearth::res {

namespace {

struct Process {
    std::mutex lock;
    HttpTransportSettings settings;
    HttpTransport* transport = nullptr; // never destroyed at exit, see current()
};

// Heap-allocated and never deleted, so the lock and settings stay usable while other statics are
// destroyed at exit.
Process& process() {
    static Process* p = new Process;
    return *p;
}

// Any name but "null", a misspelled one included, selects the curl backend.
std::unique_ptr<HttpTransport> makeBackend(const HttpTransportSettings& settings) {
    if (settings.backend == "null") return std::make_unique<HttpTransportNull>();
    return std::make_unique<CurlTransport>();
}

struct Url {
    CURLU* u = curl_url();
    ~Url() { curl_url_cleanup(u); }
    // Empty means either that the part is absent or that reading it failed; callers treat both
    // alike.
    std::string get(CURLUPart part) const {
        char* text = nullptr;
        if (curl_url_get(u, part, &text, 0) != CURLUE_OK || !text) return {};
        std::string out(text);
        curl_free(text);
        return out;
    }
};

} // namespace

const char* httpStateName(HttpState state) {
    switch (state) {
    case HttpState::Finished: return "Finished";
    case HttpState::Error: return "Error";
    case HttpState::Aborted: return "Aborted";
    case HttpState::ConnectionTimedOut: return "ConnectionTimedOut";
    case HttpState::TimedOut: return "TimedOut";
    }
    return "Error";
}

void HttpTransport::checkUrl(std::string_view url) {
    const std::string text(url);
    // c_str() ends at the first NUL, so the parser would otherwise approve only the text before
    // it.
    if (text.find('\0') != std::string::npos) throw core::Error("malformed address: it holds a NUL byte");
    Url parsed;
    CurlEasy::globalInit();
    if (!parsed.u) throw core::Error("out of memory parsing an address");
    // libcurl's own parser, so what passes here is what the transfer will use.
    const CURLUcode rc = curl_url_set(parsed.u, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
    // When parsing fails here, redactUrl yields its fixed placeholder, so the error gives the
    // parser's reason without echoing the input.
    if (rc != CURLUE_OK)
        throw core::Error("malformed address '" + redactUrl(url) + "': " + curl_url_strerror(rc));
    const std::string scheme = parsed.get(CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https")
        throw core::Error("only http and https addresses are allowed, not '" + scheme + ":'");
    if (parsed.get(CURLUPART_HOST).empty()) throw core::Error("malformed address '" + redactUrl(url) + "': no host");
}

std::string HttpTransport::redactUrl(std::string_view url) {
    Url parsed;
    CurlEasy::globalInit();
    const std::string text(url);
    if (!parsed.u || curl_url_set(parsed.u, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return "(malformed address)";
    curl_url_set(parsed.u, CURLUPART_USER, nullptr, 0);
    curl_url_set(parsed.u, CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(parsed.u, CURLUPART_QUERY, nullptr, 0);
    curl_url_set(parsed.u, CURLUPART_FRAGMENT, nullptr, 0);
    std::string out = parsed.get(CURLUPART_URL);
    return out.empty() ? "(malformed address)" : out;
}

HttpRequestId HttpTransport::fetchBytes(std::string url, HttpCompletion done) {
    HttpRequest request;
    request.url = std::move(url);
    request.maxBodyBytes = settings().maxImageBytes;
    return send(std::move(request), std::move(done));
}

HttpRequestId HttpTransport::uploadForm(std::string url, std::vector<HttpFormPart> parts, HttpCompletion done) {
    if (parts.empty()) throw core::Error("an upload form needs at least one part");
    HttpRequest request;
    request.method = HttpRequest::Method::Post;
    request.url = std::move(url);
    request.form = std::move(parts);
    return send(std::move(request), std::move(done));
}

HttpTransport& HttpTransport::current() {
    Process& p = process();
    HttpTransportSettings settings;
    {
        std::lock_guard lock(p.lock);
        if (p.transport) return *p.transport;
        settings = p.settings;
    }
    // Made outside the lock: a backend reads the settings as it starts.
    std::unique_ptr<HttpTransport> made = makeBackend(settings);
    std::lock_guard lock(p.lock);
    // Two threads may both get here with a new backend. The first is kept; the other's is
    // destroyed after the lock is released, because `made` was declared before it.
    if (!p.transport) p.transport = made.release();
    return *p.transport;
}

// Takes ownership; null empties the slot, so the next current() builds a backend again. References
// obtained earlier from current() end with the old transport.
void HttpTransport::install(std::unique_ptr<HttpTransport> transport) {
    Process& p = process();
    HttpTransport* old = nullptr;
    {
        std::lock_guard lock(p.lock);
        old = p.transport;
        p.transport = transport.release();
    }
    // Deleted outside the lock, so a destructor that reads settings() cannot deadlock.
    delete old;
}

// An existing transport is not replaced, but later fetchBytes calls use the new size limit.
void HttpTransport::configure(const HttpTransportSettings& settings) {
    Process& p = process();
    std::lock_guard lock(p.lock);
    p.settings = settings;
}

HttpTransportSettings HttpTransport::settings() {
    Process& p = process();
    std::lock_guard lock(p.lock);
    return p.settings;
}

std::size_t HttpTransport::Pump(std::chrono::milliseconds wait) {
    HttpTransport* t = nullptr;
    {
        Process& p = process();
        std::lock_guard lock(p.lock);
        t = p.transport;
    }
    // Never creates a transport: without one it returns 0 at once, ignoring `wait`. The lock is
    // already released, so code run by pump may call current() or settings().
    return t ? t->pump(wait) : 0;
}

} // namespace hearth::res
