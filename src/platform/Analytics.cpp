/*
 * Turns events into JSON lines, appends them to a queue on disk and keeps the client of the run in
 * a function-local static. An event goes from logEvent through eventLine to the queue, and leaves
 * it when Pump ticks the uploader. The client slot and startLooked are plain statics without a
 * lock, so current, Pump and reset belong on one thread. The dependency check has two halves:
 * checkInput reads the settings on the caller's thread, finishCheck touches the file system.
 */
#include "platform/Analytics.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Settings.h"
#include "res/http/HttpTransport.h"

namespace hearth::platform {

namespace {

std::unique_ptr<Analytics>& slot() {
    static std::unique_ptr<Analytics> client;
    return client;
}

std::filesystem::path folderOfRun() { return engine::Application::persistentDataFolder() / "analytics"; }

} // namespace

const char* Analytics::dependenciesName(Dependencies status) {
    switch (status) {
    case Dependencies::Available: return "Available";
    case Dependencies::UnavailableMissing: return "UnavailableMissing";
    case Dependencies::UnavailablePermission: return "UnavailablePermission";
    case Dependencies::UnavailableInvalid: return "UnavailableInvalid";
    }
    return "UnavailableInvalid";
}

// The uploader keeps a reference to queue_, so queue_ must stay declared before uploader_: it is
// then built first and destroyed last.
Analytics::Analytics(std::filesystem::path folder, AnalyticsUploadSettings upload, std::uint64_t maxFileBytes)
    : queue_(std::move(folder), maxFileBytes), uploader_(queue_, std::move(upload)) {}

std::string Analytics::eventLine(std::string_view name, const std::vector<AnalyticsParameter>& parameters,
                                 std::int64_t timeMs) {
    // The ordered variant writes members in the order they are assigned; the plain json type would
    // sort them by name.
    nlohmann::ordered_json line;
    line["name"] = std::string(name);
    line["time"] = timeMs;
    // Made an array at once, so that an event without parameters gives [] and not null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const AnalyticsParameter& p : parameters) {
        nlohmann::ordered_json one;
        one["name"] = p.name();
        one["type"] = p.typeName();
        // The value keeps its own type: an integer 2 is written 2, a double 2 is written 2.0. JSON
        // has no NaN or infinity, so the library writes those as null.
        std::visit([&](const auto& v) { one["value"] = v; }, p.value());
        list.push_back(std::move(one));
    }
    line["parameters"] = std::move(list);
    // Texts from scripts are bytes: ill-formed UTF-8 is replaced rather than refused.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void Analytics::logEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    try {
        queue_.append(eventLine(name, parameters, now.count()));
    } catch (const std::exception& e) {
        core::Log::error(std::string(e.what()) + " (the event " + std::string(name) + " is lost)");
    }
}

Analytics& Analytics::current() {
    auto& client = slot();
    if (!client) {
        const auto limit = engine::Settings::getInt("analytics_max_file_bytes",
                                                    static_cast<std::int64_t>(AnalyticsQueue::kDefaultMaxBytes));
        // The floor of 1024 is applied before the cast: a setting of -1 would otherwise wrap to a
        // huge unsigned limit. When the constructor throws, the slot stays empty and the next call
        // tries again.
        client = std::make_unique<Analytics>(folderOfRun(), AnalyticsUploadSettings::fromSettings(),
                                             static_cast<std::uint64_t>(std::max<std::int64_t>(1024, limit)));
    }
    return *client;
}

namespace {
// Set before the client is made, so a failure there is logged once and not on every frame.
bool startLooked = false;
} // namespace

void Analytics::Pump() {
    // A reference to the slot itself: a client that current() makes below is seen by the last line
    // and ticked in this same call.
    auto& client = slot();
    if (!client && !startLooked) {
        // Lines a previous run left unsent go out even when this run logs nothing: with a collector set, the
        // client is made on the first frame.
        startLooked = true;
        if (!engine::Settings::getString("analytics_collector_url", "").empty()) {
            try {
                current();
            } catch (const std::exception& e) {
                core::Log::error(e.what());
            }
        }
    }
    if (client) client->uploader().tick();
}

// A request may still be on its way when the client goes; its completion then finds the uploader
// gone. Clearing the flag lets the next Pump look at the collector setting again.
void Analytics::reset() {
    slot().reset();
    startLooked = false;
}

namespace {

struct CheckInput {
    std::optional<Analytics::Dependencies> known; // decided from the settings alone
    std::filesystem::path folder;
};

// What can be decided on the caller's thread: the settings and the data folder's name.
CheckInput checkInput() {
    using D = Analytics::Dependencies;
    CheckInput in;
    const std::string forced = engine::Settings::getString("analytics_sandbox_dependencies", "");
    // The match is exact: a text such as "available" equals no status name, and the real check
    // runs.
    for (D d : {D::Available, D::UnavailableMissing, D::UnavailablePermission, D::UnavailableInvalid})
        if (forced == Analytics::dependenciesName(d)) in.known = d;
    if (in.known) return in;
    const std::string url = engine::Settings::getString("analytics_collector_url", "");
    try {
        if (!url.empty()) res::HttpTransport::checkUrl(url);
    } catch (const std::exception&) {
        in.known = D::UnavailableInvalid;
        return in;
    }
    try {
        in.folder = folderOfRun();
    } catch (const std::exception&) {
        in.known = D::UnavailableMissing;
    }
    return in;
}

// The file-system part, on the worker.
Analytics::Dependencies finishCheck(const CheckInput& in) {
    using D = Analytics::Dependencies;
    // Must come first: when the status is already known, the folder may never have been filled in.
    if (in.known) return *in.known;
    std::error_code ec;
    std::filesystem::create_directories(in.folder, ec);
    if (ec) return D::UnavailableMissing;
    // Tested after the folder has been created, since access also fails on a missing folder and
    // would report that as a permission problem.
    if (::access(in.folder.c_str(), W_OK) != 0) return D::UnavailablePermission;
    return D::Available;
}

} // namespace

Analytics::Dependencies Analytics::checkNow() { return finishCheck(checkInput()); }

void Analytics::checkDependencies(std::function<void(Dependencies)> done) {
    // The capture runs checkInput here, before the thread starts; only finishCheck and done run on
    // the worker. Nothing joins the thread, so whatever done refers to must still exist when it
    // runs, and an exception leaving done would end the process.
    std::thread([done = std::move(done), in = checkInput()] { done(finishCheck(in)); }).detach();
}

} // namespace hearth::platform
