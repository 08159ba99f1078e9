#include "res/download/DownloadClient.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "core/Error.h"
#include "core/Log.h"
#include "res/http/CurlEasy.h"
#include "res/http/HttpTransport.h"

namespace hearth::res {

namespace {

// Every running transfer and the files being written. Never destroyed: a worker that outlives the exit
// guard's patience must still find it.
struct Workers {
    std::mutex lock;
    std::condition_variable changed;
    std::map<std::uint64_t, std::weak_ptr<DownloadClient>> running;
    std::set<std::string> files;
    std::uint64_t nextId = 1;
};

Workers& workers() {
    static Workers* w = new Workers;
    return *w;
}

// At exit, running transfers are cancelled and waited for, so none reports into services being torn down.
struct ExitGuard {
    ~ExitGuard() { DownloadClient::cancelAllAndWait(std::chrono::seconds(3)); }
};

std::uint64_t enlist(const std::shared_ptr<DownloadClient>& client) {
    static ExitGuard guard;
    Workers& w = workers();
    std::lock_guard lock(w.lock);
    const std::uint64_t id = w.nextId++;
    w.running.emplace(id, client);
    return id;
}

void discharge(std::uint64_t id) {
    Workers& w = workers();
    {
        std::lock_guard lock(w.lock);
        w.running.erase(id);
    }
    w.changed.notify_all();
}

std::string systemError(const std::string& what, const std::string& file, int error) {
    return what + " " + file + ": " + std::strerror(error);
}

std::string formatRate(double rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", rate);
    return text;
}

int percentageOf(std::int64_t received, std::int64_t total) {
    if (total <= 0) return 0;
    const __int128 p = static_cast<__int128>(received) * 100 / total;
    return static_cast<int>(p < 0 ? 0 : (p > 100 ? 100 : p));
}

struct ProgressContext {
    CURL* curl = nullptr;
    const std::atomic<bool>* cancelled = nullptr;
    const DownloadClient::ProgressHandler* handler = nullptr;
    std::chrono::milliseconds stallTimeout{0};
    double minRate = 0;                 // bytes a second, averaged over each window
    std::chrono::milliseconds rateWindow{0};
    std::int64_t lastReceived = -2;
    std::int64_t lastTotal = -2;
    // libcurl calls the progress function about once a second even when nothing arrives, which is what
    // the stall check needs (its own low-speed limit averages over several seconds).
    std::chrono::steady_clock::time_point lastArrival = std::chrono::steady_clock::now();
    std::int64_t arrived = 0;
    bool stalled = false;
    // The rate check: every window of the transfer must bring minRate bytes a second on average, so a peer
    // that trickles (never silent long enough to stall) still ends.
    std::chrono::steady_clock::time_point windowStart = std::chrono::steady_clock::now();
    std::int64_t windowStartBytes = 0;
    bool tooSlow = false;
    std::int64_t slowBytes = 0;
    std::chrono::milliseconds slowSpan{0};

    bool tooSlowNow(std::int64_t received) {
        const auto now = std::chrono::steady_clock::now();
        if (now - windowStart < rateWindow) return false;
        const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(now - windowStart);
        const std::int64_t got = received - windowStartBytes;
        if (static_cast<double>(got) * 1000 < minRate * static_cast<double>(span.count())) {
            tooSlow = true;
            slowBytes = got;
            slowSpan = span;
            return true;
        }
        windowStart = now;
        windowStartBytes = received;
        return false;
    }

    bool stalledNow(std::int64_t received) {
        const auto now = std::chrono::steady_clock::now();
        if (received != arrived) {
            arrived = received;
            lastArrival = now;
            return false;
        }
        stalled = now - lastArrival > stallTimeout;
        return stalled;
    }

    void report(std::int64_t received, std::int64_t total) {
        if (received == lastReceived && total == lastTotal) return;
        lastReceived = received;
        lastTotal = total;
        if (!*handler) return;
        try {
            (*handler)(DownloadClient::Progress{percentageOf(received, total), received, total});
        } catch (const std::exception& e) {
            core::Log::error(std::string("download progress handler failed: ") + e.what());
        }
    }
    std::int64_t announced() const {
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        return length;
    }
};

int onProgress(void* data, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    auto* ctx = static_cast<ProgressContext*>(data);
    if (*ctx->cancelled || ctx->stalledNow(received) || ctx->tooSlowNow(received)) return 1;
    ctx->report(received, ctx->announced());
    return 0;
}

} // namespace

DownloadClient::~DownloadClient() = default;

void DownloadClient::start(std::string url, std::string file, ProgressHandler onProgress, CompletionHandler onComplete) {
    if (started_.exchange(true)) throw core::Error("a download client runs one transfer");
    busy_ = true;
    auto self = std::static_pointer_cast<DownloadClient>(shared_from_this());
    const std::uint64_t id = enlist(self);
    try {
        std::thread([self, id, url = std::move(url), file = std::move(file), onProgress = std::move(onProgress),
                     onComplete = std::move(onComplete)]() mutable {
            self->run(url, file, onProgress, onComplete);
            // Let go of the handlers and the client before saying the worker is done: at exit, whatever
            // they hold must be released while the process is still whole.
            onProgress = nullptr;
            onComplete = nullptr;
            self->busy_ = false;
            self.reset();
            discharge(id);
        }).detach();
    } catch (const std::system_error& e) {
        discharge(id);
        busy_ = false;
        if (onComplete) onComplete(Outcome{std::string("cannot start a download thread: ") + e.what(), false});
    }
}

void DownloadClient::run(const std::string& url, const std::string& file, const ProgressHandler& onProgress,
                         const CompletionHandler& onComplete) {
    Workers& w = workers();
    {
        // One transfer per file at a time; a cancel also ends the wait.
        std::unique_lock lock(w.lock);
        while (w.files.count(file) && !cancelled_) w.changed.wait_for(lock, std::chrono::milliseconds(100));
        w.files.insert(file);
    }
    Outcome outcome;
    if (cancelled_) {
        outcome.cancelled = true;
    } else {
        try {
            outcome = transfer(url, file, onProgress);
        } catch (const std::exception& e) {
            outcome.error = e.what();
        }
    }
    if (onComplete) {
        try {
            onComplete(outcome);
        } catch (const std::exception& e) {
            core::Log::error(std::string("download completion handler failed: ") + e.what());
        }
    }
    {
        std::lock_guard lock(w.lock);
        w.files.erase(file);
    }
    w.changed.notify_all();
}

DownloadClient::Outcome DownloadClient::transfer(const std::string& url, const std::string& file,
                                                 const ProgressHandler& onProgressHandler) {
    Outcome outcome;
    try {
        HttpTransport::checkUrl(url);
    } catch (const std::exception& e) {
        outcome.error = e.what();
        return outcome;
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        outcome.error = systemError("cannot write", file, errno);
        return outcome;
    }
    std::string writeError;
    bool oversized = false;
    CURLcode code = CURLE_OK;
    try {
        CurlEasy easy(settings_);
        CURL* curl = easy.handle();
        easy.setUrl(url);
        // The flush before the rename is what makes the new file safe; starting the write-back every few
        // megabytes while the transfer runs keeps that flush from adding the disk's whole time to the end.
        constexpr off_t kWriteBackStep = 2 << 20;
        off_t written = 0, flushedUpTo = 0;
        easy.setSink([&](const char* data, std::size_t size) {
            if (written - flushedUpTo >= kWriteBackStep) {
                ::sync_file_range(fd, flushedUpTo, written - flushedUpTo, SYNC_FILE_RANGE_WRITE);
                flushedUpTo = written;
            }
            written += static_cast<off_t>(size);
            while (size > 0) {
                const ssize_t n = ::write(fd, data, size);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    writeError = systemError("cannot write", file, errno);
                    return false;
                }
                data += n;
                size -= static_cast<std::size_t>(n);
            }
            return true;
        });
        // Bigger files fail, announced or not; what was written of one is removed below.
        easy.setCap(static_cast<std::size_t>(settings_.downloadMaxBytes));
        ProgressContext progress{curl, &cancelled_, &onProgressHandler, settings_.downloadStallTimeout,
                                 settings_.downloadMinRate, settings_.downloadRateWindow};
        // An error status is a failed transfer, not a file holding the error page.
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 512L * 1024);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
        code = curl_easy_perform(curl);
        if (code == CURLE_OK) {
            curl_off_t received = 0;
            curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &received);
            progress.report(received, progress.announced()); // the final counts, whatever the last report was
            // The data and the size: what a reader of the renamed file needs (times and such may lag).
            if (::fdatasync(fd) != 0) outcome.error = systemError("cannot flush", file, errno);
        } else if (code == CURLE_ABORTED_BY_CALLBACK && cancelled_) {
            outcome.cancelled = true;
        } else if (code == CURLE_ABORTED_BY_CALLBACK && progress.stalled) {
            outcome.error = "the transfer stalled: nothing arrived for " +
                            std::to_string(settings_.downloadStallTimeout.count()) + " ms";
        } else if (code == CURLE_ABORTED_BY_CALLBACK && progress.tooSlow) {
            outcome.error = "the transfer is too slow: " + std::to_string(progress.slowBytes) + " bytes arrived in " +
                            std::to_string(progress.slowSpan.count()) + " ms, under the minimum of " +
                            formatRate(settings_.downloadMinRate) + " bytes a second";
        } else if (code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && easy.capExceeded())) {
            outcome.error = "the file is larger than the download limit of " + std::to_string(settings_.downloadMaxBytes) +
                            " bytes";
            oversized = true;
        } else if (code == CURLE_WRITE_ERROR && !writeError.empty()) {
            outcome.error = writeError;
        } else {
            outcome.error = easy.errorFor(code);
        }
    } catch (const std::exception& e) {
        outcome.error = e.what();
    }
    if (::close(fd) != 0 && !outcome.error && !outcome.cancelled) outcome.error = systemError("cannot write", file, errno);
    // Up to the limit of bytes nobody wants: they do not stay on the disk.
    if (oversized) ::unlink(file.c_str());
    return outcome;
}

bool DownloadClient::cancelAllAndWait(std::chrono::milliseconds patience) {
    Workers& w = workers();
    std::unique_lock lock(w.lock);
    for (auto& [id, weak] : w.running)
        if (auto client = weak.lock()) client->cancel();
    return w.changed.wait_for(lock, patience, [&] { return w.running.empty(); });
}

} // namespace hearth::res
