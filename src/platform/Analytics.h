#pragma once
// The analytics client of a run: events with typed parameters, each written as one JSON line to the queue in
// the data directory (analytics/events.jsonl) and, when a collector address is set, sent to it in batches
// (AnalyticsUploader). The process has one, made on first use; LogEvent returns at once and never raises: a
// queue that cannot be written is reported in the engine's error log.
//
// One line per event, members in this order:
//   {"name":"level_end","time":1766587200123,"parameters":[{"name":"score","type":"double","value":2.5}]}
// "time" is the wall clock in milliseconds since 1970; "type" is "int", "long", "double" or "string".
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AnalyticsParameter.h"
#include "platform/AnalyticsQueue.h"
#include "platform/AnalyticsUploader.h"

namespace hearth::platform {

class Analytics {
public:
    // What the dependency check found.
    enum class Dependencies { Available, UnavailableMissing, UnavailablePermission, UnavailableInvalid };
    // "Available", "UnavailableMissing", "UnavailablePermission", "UnavailableInvalid".
    static const char* dependenciesName(Dependencies status);

    Analytics(std::filesystem::path folder, AnalyticsUploadSettings upload,
              std::uint64_t maxFileBytes = AnalyticsQueue::kDefaultMaxBytes);

    void logEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters = {});
    // The JSON line of one event.
    static std::string eventLine(std::string_view name, const std::vector<AnalyticsParameter>& parameters,
                                 std::int64_t timeMs);

    AnalyticsQueue& queue() { return queue_; }
    AnalyticsUploader& uploader() { return uploader_; }

    // ---- the run's client ----
    // Made on first use in <data directory>/analytics with the uploader's settings and the file limit
    // analytics_max_file_bytes; throws core::Error when the
    // folder cannot be made.
    static Analytics& current();
    // The frame's part: lets the run's client start its next batch. With a collector set, the first call makes
    // the client, so that what an earlier run left unsent is sent without waiting for a new event.
    static void Pump();
    // Forgets the run's client (tests, and a second run in one process).
    static void reset();

    // Checks what the client needs (a writable data folder, a well-formed collector address) on a worker
    // thread and calls `done` there with the status. The setting analytics_sandbox_dependencies, when set
    // to one of the status names, is reported instead (sandbox runs of the failure path).
    static void checkDependencies(std::function<void(Dependencies)> done);
    static Dependencies checkNow();

private:
    AnalyticsQueue queue_;
    AnalyticsUploader uploader_;
};

} // namespace hearth::platform
