/*
 * Moves queued lines to the collector, one request at a time. tick peeks at a batch and posts it;
 * the completion passes the outcome to finished, which either acknowledges the batch's end offset
 * or sets the time of the next attempt. Peeking removes nothing, so a batch that fails is read
 * again from the same offset.
 */
#include "platform/AnalyticsUploader.h"

#include <algorithm>

#include "core/Log.h"
#include "engine/platform/Settings.h"
#include "res/http/HttpTransport.h"

namespace hearth::platform {

AnalyticsUploadSettings AnalyticsUploadSettings::fromSettings() {
    using engine::Settings;
    AnalyticsUploadSettings s;
    s.collectorUrl = Settings::getString("analytics_collector_url", "");
    // At least 1: with a batch of 0 lines peek would return nothing and the queue would never
    // drain.
    s.batchEvents = static_cast<std::size_t>(std::max<std::int64_t>(1, Settings::getInt("analytics_batch_events", 50)));
    // Seconds to whole milliseconds, 0.5 giving 500. The floor of 1 ms keeps the back-off above
    // zero, which finished uses to mean "no failure yet".
    const auto seconds = [](double v) {
        return std::chrono::milliseconds(static_cast<std::int64_t>(std::max(0.001, v) * 1000));
    };
    s.retryMin = seconds(Settings::getDouble("analytics_retry_min_seconds", 1));
    // The longest wait is never below the shortest: a minimum of 90 s with a maximum of 60 s gives
    // 90 s for both.
    s.retryMax = std::max(s.retryMin, seconds(Settings::getDouble("analytics_retry_max_seconds", 60)));
    s.requestTimeout = seconds(Settings::getDouble("analytics_request_timeout_seconds", 30));
    return s;
}

AnalyticsUploader::AnalyticsUploader(AnalyticsQueue& queue, AnalyticsUploadSettings settings)
    : queue_(queue), settings_(std::move(settings)) {
    if (!settings_.collectorUrl.empty()) res::HttpTransport::checkUrl(settings_.collectorUrl);
}

// The completion holds its own share of self_, so the null written here is how it learns that it
// must not call back.
AnalyticsUploader::~AnalyticsUploader() { *self_ = nullptr; }

void AnalyticsUploader::tick(Clock::time_point now) {
    if (settings_.collectorUrl.empty() || *inFlight_ || now < nextAttempt_ || queue_.empty()) return;
    AnalyticsQueue::Batch batch = queue_.peek(settings_.batchEvents, settings_.batchBytes);
    // The queue can be non-empty and still yield no batch, when all that remains is a last line
    // without its line break.
    if (batch.count == 0) return;
    res::HttpRequest request;
    request.method = res::HttpRequest::Method::Post;
    request.url = settings_.collectorUrl;
    request.body = std::move(batch.lines);
    request.headers.push_back("Content-Type: application/x-ndjson");
    request.timeout = settings_.requestTimeout;
    *inFlight_ = true;
    // The flag is raised before the send, so a completion clears it whenever it runs. The callback
    // captures the shared pointers and not this, because it may run after the uploader is
    // destroyed.
    res::HttpTransport::current().send(
        std::move(request),
        [self = self_, inFlight = inFlight_, end = batch.end, count = batch.count](res::HttpResponse& r) {
            *inFlight = false;
            if (*self == nullptr) return; // the uploader is gone; the lines stay in the file for the next one
            // Only a 2xx answer says the collector kept the lines.
            const bool accepted = r.finished() && r.status >= 200 && r.status <= 299;
            const std::string why = r.finished() ? "status " + std::to_string(r.status)
                                                 : std::string(res::httpStateName(r.state)) + ": " + r.error;
            (*self)->finished(accepted, end, count, why, Clock::now());
        });
}

void AnalyticsUploader::finished(bool accepted, std::uint64_t end, std::size_t count, const std::string& why,
                                 Clock::time_point now) {
    const std::string where = res::HttpTransport::redactUrl(settings_.collectorUrl);
    if (accepted) {
        try {
            queue_.acknowledge(end);
        } catch (const std::exception& e) {
            // The collector has the lines, but the cursor did not move: they will be sent again.
            core::Log::error(e.what());
        }
        backoff_ = std::chrono::milliseconds(0);
        nextAttempt_ = now;
        failures_ = 0;
        core::Log::info("analytics: the collector " + where + " accepted " + std::to_string(count) + " events");
        return;
    }
    ++failures_;
    // With the defaults of 1 s and 60 s, failures in a row wait 1, 2, 4, 8, 16, 32 and then 60 s,
    // where it stays.
    backoff_ = backoff_.count() == 0 ? settings_.retryMin : std::min(settings_.retryMax, backoff_ * 2);
    nextAttempt_ = now + backoff_;
    core::Log::warning("analytics: the collector " + where + " did not take " + std::to_string(count) + " events (" + why +
                       "); they stay queued, next try in " + std::to_string(backoff_.count()) + " ms");
}

} // namespace hearth::platform
