#pragma once
// The web client of a background download: fetches one address into one file on a worker thread of its own,
// with the transport's rules (http and https only, redirects, TLS verification, the connect time-out). In
// place of a whole-transfer time-out, since a large file may take long but must not hang: a stall time-out
// (nothing arrived for that long), a minimum average rate over each window of the transfer (a peer that
// trickles), and a size limit (announced or not; the file of a transfer ended by it is removed).
//
// Its two handlers run on the worker thread: progress (percentage, bytes received, total announced or -1)
// whenever the counts change, and once a final report when the transfer completed; completion once, last,
// with the transfer's error text, or cancelled. The file is created (or truncated: a leftover of an earlier
// transfer is overwritten) when the transfer starts and flushed to disk before completion reports success.
//
// Transfers into the same file never overlap: a second client waits until the first has run its completion
// handler, so a handler that moves the finished file away sees only its own bytes. At process exit every
// running transfer is cancelled and waited for (briefly), so no worker outlives the services it reports to.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Object.h"
#include "res/http/HttpTransportSettings.h"

namespace hearth::res {

class DownloadClient : public core::Object {
public:
    struct Progress {
        int percentage = 0;         // received * 100 / total, rounded down; 0 while the total is not known
        std::int64_t received = 0;
        std::int64_t total = -1;    // -1: not announced
    };
    struct Outcome {
        std::optional<std::string> error; // the transfer's failure, in words
        bool cancelled = false;
    };
    using ProgressHandler = std::function<void(const Progress&)>;
    using CompletionHandler = std::function<void(const Outcome&)>;

    explicit DownloadClient(HttpTransportSettings settings) : settings_(std::move(settings)) {}
    ~DownloadClient() override;

    // Starts the transfer of `url` into `file` on a new worker thread; once per client. Should the thread
    // not start, the completion handler runs here, with that error. Other web clients (a scripted one in
    // tests) override it and keep the same promises about threads and order.
    virtual void start(std::string url, std::string file, ProgressHandler onProgress, CompletionHandler onComplete);
    // Any thread: ends the running transfer as cancelled (within about a second).
    void cancel() { cancelled_ = true; }
    bool cancelRequested() const { return cancelled_; }
    // Between start() and the end of the completion handler.
    bool isBusy() const { return busy_; }

    // What makes the web client of a download that names none (ThreadDownloadFile): null, a DownloadClient
    // with the settings. A recorded or replayed session puts its own here.
    static inline std::function<std::shared_ptr<DownloadClient>(const HttpTransportSettings&)> factory;
    static std::shared_ptr<DownloadClient> make(const HttpTransportSettings& settings) {
        return factory ? factory(settings) : std::make_shared<DownloadClient>(settings);
    }

    // Used at exit and by tests: cancels every running transfer and waits up to `patience` for them to end.
    // True when none is left running.
    static bool cancelAllAndWait(std::chrono::milliseconds patience);

private:
    void run(const std::string& url, const std::string& file, const ProgressHandler& onProgress,
             const CompletionHandler& onComplete);
    Outcome transfer(const std::string& url, const std::string& file, const ProgressHandler& onProgress);

    HttpTransportSettings settings_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> busy_{false};
    std::atomic<bool> started_{false};
};

} // namespace hearth::res
