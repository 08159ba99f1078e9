#pragma once
// Sends the analytics queue to the collector in batches: one POST at a time, its body the batch's JSON lines
// as they are in the file. Only an answer with a 2xx status moves the queue's cursor; any other status, a
// failed connection or a time-out leaves the lines where they are, is logged once per failure, and is tried
// again after a back-off that doubles from the shortest to the longest wait and starts again from the
// shortest after a success. Driven from the main thread: tick() once per frame, the transport's completions
// in its pump.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/AnalyticsQueue.h"

namespace hearth::platform {

struct AnalyticsUploadSettings {
    std::string collectorUrl;      // empty: nothing is sent
    std::size_t batchEvents = 50;  // lines per POST at most
    std::size_t batchBytes = 256 * 1024;
    std::chrono::milliseconds retryMin{1000};
    std::chrono::milliseconds retryMax{60000};
    std::chrono::milliseconds requestTimeout{30000}; // a collector that never answers counts as a failure then

    // analytics_collector_url, analytics_batch_events, analytics_retry_min_seconds, analytics_retry_max_seconds,
    // analytics_request_timeout_seconds.
    static AnalyticsUploadSettings fromSettings();
};

class AnalyticsUploader {
public:
    using Clock = std::chrono::steady_clock;

    AnalyticsUploader(AnalyticsQueue& queue, AnalyticsUploadSettings settings);
    ~AnalyticsUploader();
    AnalyticsUploader(const AnalyticsUploader&) = delete;
    AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

    // Starts the next batch when none is on its way, something waits and the back-off has passed.
    void tick(Clock::time_point now = Clock::now());

    bool sending() const { return *inFlight_; }
    // The wait before the next attempt after the last failure (zero after a success).
    std::chrono::milliseconds backoff() const { return backoff_; }
    std::size_t failures() const { return failures_; }

private:
    void finished(bool accepted, std::uint64_t end, std::size_t count, const std::string& why, Clock::time_point now);

    AnalyticsQueue& queue_;
    AnalyticsUploadSettings settings_;
    // Shared with the completion of the request on its way, which may outlive this uploader.
    std::shared_ptr<bool> inFlight_ = std::make_shared<bool>(false);
    std::shared_ptr<AnalyticsUploader*> self_ = std::make_shared<AnalyticsUploader*>(this);
    std::chrono::milliseconds backoff_{0};
    Clock::time_point nextAttempt_{};
    std::size_t failures_ = 0;
};

} // namespace hearth::platform
