/*
 * Runs HTTP requests side by side on one libcurl multi handle, driven by whoever calls pump().
 * send() builds a Transfer and puts it in running_; when it finishes, fails to start or is
 * cancelled, end() moves it to the ended_ queue. pump() lets libcurl work, collects finished
 * transfers and then calls the completions of the queue. Completions are called from pump() alone,
 * not from inside send() or cancel().
 */
#include "res/http/CurlTransport.h"

#include <algorithm>
#include <cctype>

#include "core/Error.h"
#include "core/Log.h"
#include "res/http/CurlEasy.h"

namespace hearth::res {

// Owns everything libcurl points at during one request. It lives on the heap, so those pointers
// stay valid while its unique_ptr moves from send() to running_ to ended_.
struct CurlTransport::Transfer {
    HttpRequestId id = 0;
    HttpRequest request; // keeps the body alive while libcurl sends it
    HttpCompletion done;
    std::unique_ptr<CurlEasy> easy;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;

    ~Transfer() {
        easy.reset(); // the handle goes before the header list and the form it points at
        if (mime) curl_mime_free(mime);
        if (headers) curl_slist_free_all(headers);
    }

    void addHeader(const std::string& line) {
        curl_slist* grown = curl_slist_append(headers, line.c_str());
        // A failed append leaves the old list intact and still in the field, so the destructor
        // frees it.
        if (!grown) throw core::Error("out of memory adding a request header");
        headers = grown;
    }
};

namespace {

// The name must be given in lower case and the colon must follow it directly: "Content-Type:
// text/plain" matches "content-type", while "Content-Type-X: 1" has a '-' at index 12 and does
// not. The size test keeps that index inside the line.
bool namesHeader(const std::string& line, std::string_view name) {
    if (line.size() <= name.size() || line[name.size()] != ':') return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) return false;
    return true;
}

void check(CURLcode code, const char* what) {
    if (code != CURLE_OK) throw core::Error(std::string(what) + ": " + curl_easy_strerror(code));
}

// The form is stored through the reference to the transfer's field at once, so when a later step
// throws, the transfer still frees it.
void buildForm(CURL* curl, curl_mime*& mime, const std::vector<HttpFormPart>& parts) {
    mime = curl_mime_init(curl);
    if (!mime) throw core::Error("out of memory building a form");
    for (const HttpFormPart& p : parts) {
        curl_mimepart* part = curl_mime_addpart(mime);
        if (!part) throw core::Error("out of memory building a form");
        check(curl_mime_name(part, p.name.c_str()), "form field name");
        // Passed with its length, so a part may contain zero bytes.
        check(curl_mime_data(part, p.data.data(), p.data.size()), "form field data");
        if (!p.fileName.empty()) check(curl_mime_filename(part, p.fileName.c_str()), "form file name");
        if (!p.contentType.empty()) check(curl_mime_type(part, p.contentType.c_str()), "form content type");
    }
    check(curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime), "form body");
}

} // namespace

CurlTransport::CurlTransport() {
    CurlEasy::globalInit();
    multi_ = curl_multi_init();
    if (!multi_) throw core::Error("libcurl could not make a multi handle");
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, HttpTransport::settings().maxHostConnections);
}

CurlTransport::~CurlTransport() {
    // Handles leave the multi handle before they are destroyed, and the multi handle goes last.
    // Requests still running or queued here end without their completion being called.
    for (auto& [id, t] : running_) curl_multi_remove_handle(multi_, t->easy->handle());
    running_.clear();
    ended_.clear();
    curl_multi_cleanup(multi_);
}

HttpRequestId CurlTransport::send(HttpRequest request, HttpCompletion done) {
    // Outside the try block: whatever this raises reaches the caller, with no id used and nothing
    // queued. Later failures inside the block become an ended request instead.
    checkUrl(request.url);
    const HttpTransportSettings settings = HttpTransport::settings();
    auto t = std::make_unique<Transfer>();
    t->id = nextId_++;
    t->request = std::move(request);
    t->done = std::move(done);
    const HttpRequestId id = t->id;
    try {
        t->easy = std::make_unique<CurlEasy>(settings);
        CurlEasy& easy = *t->easy;
        CURL* curl = easy.handle();
        const HttpRequest& r = t->request;
        easy.setUrl(r.url);
        // Values set on the request win over the transport's settings, here and for the time-out
        // and the cap below.
        easy.setConnectTimeout(r.connectTimeout.value_or(settings.connectTimeout));
        easy.setTimeout(r.timeout.value_or(settings.requestTimeout));
        easy.setCap(r.maxBodyBytes.value_or(settings.maxBodyBytes));
        bool ownType = false;
        for (const std::string& line : r.headers) {
            t->addHeader(line);
            ownType = ownType || namesHeader(line, "content-type");
        }
        if (r.method == HttpRequest::Method::Post) {
            // No "Expect: 100-continue" round trip, which libcurl would add for large bodies.
            t->addHeader("Expect:");
            // A non-empty form takes precedence, and the request's body is then not sent.
            if (!r.form.empty()) {
                buildForm(curl, t->mime, r.form);
            } else {
                // The body goes out as it is: libcurl's default form content type is taken out.
                if (!ownType) t->addHeader("Content-Type:");
                check(curl_easy_setopt(curl, CURLOPT_POST, 1L), "POST");
                check(curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size())), "POST size");
                // libcurl keeps this pointer and copies nothing, so the body must stay untouched
                // in the transfer until the handle is gone. The explicit size lets it hold zero
                // bytes or be empty.
                check(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, r.body.data()), "POST body");
            }
        } else {
            check(curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L), "GET");
        }
        // Set after the last append, when the list is complete.
        if (t->headers) check(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, t->headers), "headers");
        // Lets collectFinished() get from libcurl's handle back to the transfer.
        check(curl_easy_setopt(curl, CURLOPT_PRIVATE, t.get()), "private");
        // Applied again on each send, so a changed setting takes effect without a new transport.
        curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, settings.maxHostConnections);
        const CURLMcode added = curl_multi_add_handle(multi_, curl);
        if (added != CURLM_OK) throw core::Error(std::string("could not start the request: ") + curl_multi_strerror(added));
    } catch (const std::exception& e) {
        HttpResponse failed;
        failed.state = HttpState::Error;
        failed.error = e.what();
        // The caller still gets an id, and the failure arrives through the completion in a pump,
        // like that of a request that did start. The transfer was not put in running_, so cancel()
        // on this id returns false.
        end(std::move(t), std::move(failed));
        return id;
    }
    running_.emplace(id, std::move(t));
    return id;
}

// Returns false for an unknown id and for a request that has already ended, even if its completion
// is still waiting in the queue. After a true result the completion is still called, with the
// Aborted state, by pump().
bool CurlTransport::cancel(HttpRequestId id) {
    auto it = running_.find(id);
    if (it == running_.end()) return false;
    std::unique_ptr<Transfer> t = std::move(it->second);
    running_.erase(it);
    // The handle must leave the multi handle before the transfer that owns it is destroyed.
    curl_multi_remove_handle(multi_, t->easy->handle());
    HttpResponse aborted;
    aborted.state = HttpState::Aborted;
    aborted.error = "the request was cancelled";
    end(std::move(t), std::move(aborted));
    return true;
}

void CurlTransport::end(std::unique_ptr<Transfer> transfer, HttpResponse response) {
    ended_.push_back(Ended{std::move(transfer), std::move(response)});
}

void CurlTransport::collectFinished() {
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        CURL* handle = m->easy_handle;
        const CURLcode code = m->data.result; // m dies with the handle's removal: read it first
        Transfer* raw = nullptr;
        curl_easy_getinfo(handle, CURLINFO_PRIVATE, &raw);
        curl_multi_remove_handle(multi_, handle);
        // Looked up by id, so ownership is taken from running_ and a message without an entry
        // there is passed over.
        auto it = raw ? running_.find(raw->id) : running_.end();
        if (it == running_.end()) continue;
        std::unique_ptr<Transfer> t = std::move(it->second);
        running_.erase(it);

        CurlEasy& easy = *t->easy;
        HttpResponse r;
        r.state = easy.stateFor(code);
        // CURLE_OK means an answer arrived, whatever its status: a 404 comes out as Finished with
        // status 404 and its body. On other codes only the state and the error text are filled in.
        if (code == CURLE_OK) {
            r.status = easy.status();
            // Used when no status line was recognised, which leaves the kept status at 0.
            if (r.status == 0) curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &r.status);
            r.statusMessage = easy.statusMessage();
            r.body = easy.takeBody();
        } else {
            r.error = easy.errorFor(code);
            // Refusals by the transport's own rules say why in the engine log; plain network failures are
            // the caller's to report.
            if (easy.isPolicyRefusal(code))
                core::Log::warning("HTTP request to " + redactUrl(t->request.url) + " refused: " + r.error);
        }
        end(std::move(t), std::move(r));
    }
}

std::size_t CurlTransport::pump(std::chrono::milliseconds wait) {
    // A completion that calls pump() again gets 0 at once, so completions do not nest.
    if (pumping_) return 0;
    pumping_ = true;
    // Clears the flag however the function is left, by an exception too; otherwise each later pump
    // would return 0.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{pumping_};

    int stillRunning = 0;
    if (!running_.empty()) {
        curl_multi_perform(multi_, &stillRunning);
        collectFinished();
        // Waits only if nothing has ended yet, so a queued cancel or failed start is delivered
        // without delay. The poll returns early on network activity and happens at most once, so a
        // call may come back before the full wait with nothing ended.
        if (wait.count() > 0 && ended_.empty() && !running_.empty()) {
            curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait.count()), nullptr);
            curl_multi_perform(multi_, &stillRunning);
            collectFinished();
        }
    }

    // Completions of requests that ended before or during this pump; one that a completion causes (a
    // cancel) runs in the next pump.
    std::deque<Ended> batch;
    // Completions may call send() or cancel(), which can add to ended_; walking a separate batch
    // keeps this loop's iterators valid.
    batch.swap(ended_);
    for (Ended& e : batch) {
        if (!e.transfer->done) continue;
        // An exception from one completion is logged and the rest of the batch still runs.
        try {
            e.transfer->done(e.response);
        } catch (const std::exception& ex) {
            core::Log::error("HTTP completion for " + redactUrl(e.transfer->request.url) + " failed: " + ex.what());
        } catch (...) {
            core::Log::error("HTTP completion for " + redactUrl(e.transfer->request.url) + " failed");
        }
    }
    // Counts the requests that ended, including those without a completion or whose completion
    // threw.
    return batch.size();
}

} // namespace hearth::res
