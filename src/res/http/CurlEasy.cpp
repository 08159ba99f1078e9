/*
 * Configures one libcurl easy handle, gathers what its callbacks report and turns its result code
 * into a state and a text. The constructor sets the fixed rules and registers the callbacks with
 * the object's own address. During a transfer onHeader keeps the latest status line, onConnected
 * notes that a connection exists, and onWrite counts bytes against the cap before passing them to
 * the sink or the body. Afterwards stateFor, errorFor and isPolicyRefusal read those flags, since
 * the code alone does not tell some cases apart. The counters and flags are not reset, so an
 * object serves one transfer.
 */
#include "res/http/CurlEasy.h"

#include <cctype>
#include <mutex>

#include "core/Error.h"

namespace hearth::res {

namespace {

constexpr long kMaxRedirects = 5;
constexpr const char* kSchemes = "http,https";
constexpr const char* kUserAgent = "Hearth";

// curl_easy_setopt is variadic and reads the value as the type the option expects, so callers must
// pass exactly that type: 1L rather than 1 for a number, curl_off_t for the _LARGE options.
template <class T> void set(CURL* curl, CURLoption option, T value) {
    const CURLcode code = curl_easy_setopt(curl, option, value);
    if (code != CURLE_OK)
        throw core::Error(std::string("libcurl refused an option of the transport's rules: ") + curl_easy_strerror(code));
}

// Returns a view into the input, which must outlive it. Line ends are stripped only at the back,
// blanks at both ends.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

} // namespace

void CurlEasy::globalInit() {
    static std::once_flag once;
    // Handles may be made on several threads at once; call_once makes them wait for one start. If
    // the start throws, the flag stays unset and the next caller tries again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw core::Error("libcurl could not start");
    });
}

// libcurl keeps pointers to this object and its error buffer, so the object must stay at one
// address for the life of the handle.
CurlEasy::CurlEasy(const HttpTransportSettings& settings) {
    globalInit();
    curl_ = curl_easy_init();
    if (!curl_) throw core::Error("libcurl could not make a transfer handle");
    try {
        set(curl_, CURLOPT_ERRORBUFFER, errorBuffer_);
        set(curl_, CURLOPT_NOSIGNAL, 1L);
        set(curl_, CURLOPT_PROTOCOLS_STR, kSchemes);
        set(curl_, CURLOPT_REDIR_PROTOCOLS_STR, kSchemes);
        set(curl_, CURLOPT_FOLLOWLOCATION, 1L);
        set(curl_, CURLOPT_MAXREDIRS, kMaxRedirects);
        set(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
        set(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
        // Without a named file libcurl's default certificate store applies; verification stays on
        // either way.
        if (!settings.caFile.empty()) set(curl_, CURLOPT_CAINFO, settings.caFile.c_str());
        set(curl_, CURLOPT_USERAGENT, kUserAgent);
        set(curl_, CURLOPT_HEADERFUNCTION, &CurlEasy::onHeader);
        set(curl_, CURLOPT_HEADERDATA, this);
        set(curl_, CURLOPT_WRITEFUNCTION, &CurlEasy::onWrite);
        set(curl_, CURLOPT_WRITEDATA, this);
        set(curl_, CURLOPT_PREREQFUNCTION, &CurlEasy::onConnected);
        set(curl_, CURLOPT_PREREQDATA, this);
        setConnectTimeout(settings.connectTimeout);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the handle is
        // freed here.
        curl_easy_cleanup(curl_);
        throw;
    }
}

CurlEasy::~CurlEasy() {
    if (curl_) curl_easy_cleanup(curl_);
}

// libcurl copies the string, so the caller's may go away afterwards.
void CurlEasy::setUrl(const std::string& url) { set(curl_, CURLOPT_URL, url.c_str()); }

void CurlEasy::setConnectTimeout(std::chrono::milliseconds t) { set(curl_, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.count())); }

void CurlEasy::setTimeout(std::chrono::milliseconds t) { set(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(t.count())); }

// Call this before the transfer starts: onWrite subtracts the received count from the cap and
// relies on the count not being larger.
void CurlEasy::setCap(std::size_t cap) {
    cap_ = cap;
    // An announced size over the cap fails before any byte is read; the write handler holds the cap for
    // answers whose size is not announced.
    set(curl_, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cap));
}

void CurlEasy::setSink(Sink sink) { sink_ = std::move(sink); }

std::size_t CurlEasy::onHeader(char* data, std::size_t size, std::size_t count, void* self) {
    auto* easy = static_cast<CurlEasy*>(self);
    long code = 0;
    std::string reason;
    // Every answer of a redirect chain (and an interim 1xx) starts with its status line: the last one wins.
    if (parseStatusLine(std::string_view(data, size * count), code, reason)) {
        easy->status_ = code;
        easy->reason_ = std::move(reason);
    }
    // Any other count would make libcurl fail the transfer, so lines that are not status lines are
    // accepted too.
    return size * count;
}

// libcurl calls this once a connection is ready and before the request is sent. The flag stays set
// across redirects, so a time-out while connecting to a redirect's target counts as the request's.
int CurlEasy::onConnected(void* self, char*, char*, int, int) {
    static_cast<CurlEasy*>(self)->connected_ = true;
    return CURL_PREREQFUNC_OK;
}

std::size_t CurlEasy::onWrite(char* data, std::size_t size, std::size_t count, void* self) {
    auto* easy = static_cast<CurlEasy*>(self);
    const std::size_t n = size * count;
    // Subtracting instead of adding keeps the test free of overflow. With a cap of 100 and 90
    // received, a chunk of 10 passes and one of 11 is refused whole.
    if (easy->cap_ != 0 && n > easy->cap_ - easy->received_) {
        easy->capExceeded_ = true;
        // A short count ends the transfer with CURLE_WRITE_ERROR, as a sink returning false does;
        // capExceeded_ tells the two apart.
        return 0;
    }
    easy->received_ += n;
    if (easy->sink_) return easy->sink_(data, n) ? n : 0;
    easy->body_.append(data, n);
    return n;
}

// For "HTTP/1.1 404 Not Found\r\n" the version ends at index 8, the digits fill 9 to 11 and the
// trimmed rest is "Not Found". The outputs are written only on success.
bool CurlEasy::parseStatusLine(std::string_view line, long& code, std::string& reason) {
    if (line.substr(0, 5) != "HTTP/") return false;
    std::size_t i = 5;
    // The version: digits with at most one dot ("1.1", "2", "3").
    const std::size_t versionStart = i;
    bool dot = false;
    while (i < line.size() && ((line[i] >= '0' && line[i] <= '9') || (line[i] == '.' && !dot))) {
        if (line[i] == '.') dot = true;
        ++i;
    }
    // Refuses an empty version ("HTTP/ 200"), a trailing dot ("HTTP/1. 200") and a version not
    // followed by a space.
    if (i == versionStart || line[i - 1] == '.' || i >= line.size() || line[i] != ' ') return false;
    ++i;
    if (i + 3 > line.size()) return false;
    long c = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const char d = line[i + k];
        if (d < '0' || d > '9') return false;
        c = c * 10 + (d - '0');
    }
    if (c < 100) return false;
    i += 3;
    std::string_view rest = line.substr(i);
    // The code must end after three digits, so "2000" is refused, while "HTTP/2 200" with nothing
    // after it gives an empty reason.
    if (!rest.empty() && rest.front() != ' ' && rest.front() != '\r' && rest.front() != '\n') return false;
    code = c;
    reason = std::string(trim(rest));
    return true;
}

HttpState CurlEasy::stateFor(CURLcode code) const {
    switch (code) {
    case CURLE_OK: return HttpState::Finished;
    case CURLE_ABORTED_BY_CALLBACK: return HttpState::Aborted;
    case CURLE_OPERATION_TIMEDOUT: return connected_ ? HttpState::TimedOut : HttpState::ConnectionTimedOut;
    default: return HttpState::Error;
    }
}

bool CurlEasy::isPolicyRefusal(CURLcode code) const {
    // A write error counts only when the cap caused it; one from a sink that returned false does
    // not.
    return (code == CURLE_UNSUPPORTED_PROTOCOL && schemeRefused()) || code == CURLE_TOO_MANY_REDIRECTS ||
           code == CURLE_FILESIZE_EXCEEDED || code == CURLE_PEER_FAILED_VERIFICATION ||
           (code == CURLE_WRITE_ERROR && capExceeded_);
}

bool CurlEasy::schemeRefused() const {
    // libcurl gives the same code to an answer that is not HTTP at all (a bare line, an HTTP/0.9-style
    // reply); the address it was at tells the two apart: a refused redirect leaves the refused one there.
    const char* url = nullptr;
    // With no address to judge by, the code is taken at its word as a refused scheme.
    if (curl_easy_getinfo(curl_, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url) return true;
    std::string_view u(url);
    const std::size_t colon = u.find(':');
    if (colon == std::string_view::npos) return true;
    std::string scheme(u.substr(0, colon));
    // Schemes ignore case, so "HTTPS" passes; the cast to unsigned char keeps tolower defined for
    // bytes above 127.
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme != "http" && scheme != "https";
}

std::string CurlEasy::errorFor(CURLcode code) const {
    if (code == CURLE_OK) return {};
    // Comes before libcurl's own text, which for a write error would speak of failed writing and
    // not of the cap.
    if (code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && capExceeded_))
        return "the answer is larger than the cap of " + std::to_string(cap_) + " bytes";
    // The buffer holds the detail of this failure; the general text for the code stands in when
    // libcurl left it empty.
    std::string detail = errorBuffer_[0] ? std::string(trim(errorBuffer_)) : std::string(curl_easy_strerror(code));
    if (code == CURLE_UNSUPPORTED_PROTOCOL && !schemeRefused())
        return "the server's answer is malformed, not HTTP (" + detail + ")";
    if (code == CURLE_UNSUPPORTED_PROTOCOL) return "only http and https addresses are allowed (" + detail + ")";
    return detail;
}

} // namespace hearth::res
