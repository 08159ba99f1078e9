/*
 * Checks and redacts addresses with libcurl's URL parser, reads picture sizes from header bytes,
 * and reaches the process's one transport through a backend slot. fetchPicture and uploadForm only
 * fill in a request and pass it to the virtual send(), so they work over either backend. The
 * picture size test sits in a completion wrapped around the caller's, so it runs inside pump()
 * before the caller sees the answer.
 */
#include "res/http/HttpTransport.h"

#include <curl/curl.h>

#include "core/BackendSlot.h"
#include "core/Error.h"
#include "core/Log.h"
#include "res/http/CurlEasy.h"
#include "res/http/CurlTransport.h"
#include "res/http/NullHttpTransport.h"

namespace hearth::res {

namespace {

// The slot is allocated on first use and not deleted, so no static destructor tears down the
// transport at exit.
core::BackendSlot<HttpTransport, HttpTransportSettings>& slot() {
    static auto* s = new core::BackendSlot<HttpTransport, HttpTransportSettings>(&HttpTransport::choose);
    return *s;
}

// Owns one parser handle and frees it on every way out of a scope, a throw included. curl_url()
// gives null when memory runs out, so the users test u before parsing.
struct Url {
    CURLU* u = curl_url();
    ~Url() { curl_url_cleanup(u); }
    std::string get(CURLUPart part) const {
        char* text = nullptr;
        // An absent part comes back as an error code and reads as an empty string here.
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
    // c_str() ends at the first NUL, so without this test only the front of the address would be
    // checked.
    if (text.find('\0') != std::string::npos) throw core::Error("malformed address: it holds a NUL byte");
    Url parsed;
    CurlEasy::globalInit();
    if (!parsed.u) throw core::Error("out of memory parsing an address");
    // libcurl's own parser, so what passes here is what the transfer will use.
    const CURLUcode rc = curl_url_set(parsed.u, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (rc != CURLUE_OK)
        throw core::Error("malformed address '" + redactUrl(url) + "': " + curl_url_strerror(rc));
    // The flag above lets the parser accept unfamiliar schemes too, so the refusal happens here
    // and its message can name the scheme.
    const std::string scheme = parsed.get(CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https")
        throw core::Error("only http and https addresses are allowed, not '" + scheme + ":'");
    if (parsed.get(CURLUPART_HOST).empty()) throw core::Error("malformed address '" + redactUrl(url) + "': no host");
}

std::string HttpTransport::redactUrl(std::string_view url) {
    Url parsed;
    CurlEasy::globalInit();
    const std::string text(url);
    // Gives a fixed text instead of raising an error, because checkUrl calls this while building
    // its own message about a bad address.
    if (!parsed.u || curl_url_set(parsed.u, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return "(malformed address)";
    curl_url_set(parsed.u, CURLUPART_USER, nullptr, 0);
    curl_url_set(parsed.u, CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(parsed.u, CURLUPART_QUERY, nullptr, 0);
    curl_url_set(parsed.u, CURLUPART_FRAGMENT, nullptr, 0);
    std::string out = parsed.get(CURLUPART_URL);
    return out.empty() ? "(malformed address)" : out;
}

std::optional<HttpTransport::PictureSize> HttpTransport::pictureSize(std::string_view b) {
    // Without the step through unsigned char, a signed char 0xFF would widen to 0xFFFFFFFF and
    // fail the marker tests below.
    auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i])); };
    auto be16 = [&](std::size_t i) { return byte(i) << 8 | byte(i + 1); };
    auto be32 = [&](std::size_t i) { return be16(i) << 16 | be16(i + 2); };
    // PNG: the signature, then the IHDR chunk (length, type, width, height).
    if (b.size() >= 24 && b.substr(0, 8) == "\x89PNG\r\n\x1a\n") {
        // The type is at bytes 12 to 15, the width at 16 to 19 and the height at 20 to 23, hence
        // the minimum of 24 bytes.
        if (b.substr(12, 4) != "IHDR") return std::nullopt;
        return PictureSize{be32(16), be32(20)};
    }
    // JPEG: segments after the start marker until a start-of-frame, which holds height and width.
    if (b.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return std::nullopt;
    std::size_t i = 2;
    while (i + 1 < b.size()) {
        if (byte(i) != 0xFF) return std::nullopt;
        const std::uint32_t marker = byte(i + 1);
        if (marker == 0xFF) { // fill byte
            // Moves one byte only, so the last 0xFF of a run still starts the marker: FF FF C0 is
            // read as FF C0.
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // markers without a length
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA || i + 4 > b.size()) return std::nullopt; // no frame header before the data
        const std::uint32_t length = be16(i + 2);
        // The length counts its own two bytes, so a smaller value cannot be right.
        if (length < 2) return std::nullopt;
        // C4, C8 and CC lie in the start-of-frame range but are not frame headers.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Counted from the marker at i, the height is at i + 5 and the width at i + 7, so the
            // last byte read is i + 8.
            if (length < 7 || i + 9 > b.size()) return std::nullopt;
            return PictureSize{be16(i + 7), be16(i + 5)};
        }
        // The marker's two bytes are not part of the length: a length of 16 moves i by 18. A step
        // past the end finishes the loop with no size.
        i += 2 + length;
    }
    return std::nullopt;
}

HttpRequestId HttpTransport::fetchPicture(std::string url, HttpCompletion done) {
    HttpRequest request;
    request.url = url;
    request.maxBodyBytes = settings().maxImageBytes;
    return send(std::move(request), [url = std::move(url), done = std::move(done)](HttpResponse& r) {
        if (r.succeeded()) {
            // Bytes with no readable size pass through unchanged. A side of exactly 8192 is
            // accepted, 8193 is refused.
            if (auto size = pictureSize(r.body); size && (size->width > kMaxPictureSide || size->height > kMaxPictureSide)) {
                r.state = HttpState::Error;
                r.error = "the picture declares " + std::to_string(size->width) + "x" + std::to_string(size->height) +
                          " pixels, more than " + std::to_string(kMaxPictureSide) + " on a side";
                r.body.clear();
                // Status and reason phrase belong to Finished answers only, so they are reset
                // along with the state.
                r.status = 0;
                r.statusMessage.clear();
                core::Log::warning("HTTP request to " + redactUrl(url) + " refused: " + r.error);
            }
        }
        if (done) done(r);
    });
}

HttpRequestId HttpTransport::uploadForm(std::string url, std::vector<HttpFormPart> parts, HttpCompletion done) {
    // With no parts the request would count as a raw POST with an empty body, not as a form.
    if (parts.empty()) throw core::Error("an upload form needs at least one part");
    HttpRequest request;
    request.method = HttpRequest::Method::Post;
    request.url = std::move(url);
    request.form = std::move(parts);
    return send(std::move(request), std::move(done));
}

std::unique_ptr<HttpTransport> HttpTransport::choose(const HttpTransportSettings& settings) {
    if (settings.backend == "null") return std::make_unique<NullHttpTransport>();
    return std::make_unique<CurlTransport>();
}

HttpTransport& HttpTransport::current() { return slot().current(); }

void HttpTransport::install(std::unique_ptr<HttpTransport> transport) { slot().install(std::move(transport)); }

void HttpTransport::configure(const HttpTransportSettings& settings) { slot().configure(settings); }

HttpTransportSettings HttpTransport::settings() { return slot().settings(); }

std::size_t HttpTransport::Pump(std::chrono::milliseconds wait) {
    HttpTransport* t = slot().made();
    return t ? t->pump(wait) : 0;
}

} // namespace hearth::res
