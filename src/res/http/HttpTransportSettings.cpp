/*
 * Turns setting texts into typed limits. fromSettings() starts from the defaults and passes each
 * key that has a value to apply(), which picks the field by name and converts the text with
 * helpers that throw on a bad value. Conversion comes before assignment, so a refused value leaves
 * its field as it was.
 */
#include "res/http/HttpTransportSettings.h"

#include <charconv>
#include <cmath>

#include "core/Error.h"
#include "engine/platform/Settings.h"

namespace hearth::res {

namespace {

[[noreturn]] void bad(std::string_view key, std::string_view value, const char* want) {
    throw core::Error("setting " + std::string(key) + ": '" + std::string(value) + "' is not " + want);
}

double positiveNumber(std::string_view key, std::string_view value) {
    double d = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), d);
    // The end test refuses trailing text such as "10s". isfinite is needed because from_chars also
    // reads "inf" and "nan".
    if (ec != std::errc() || end != value.data() + value.size() || !std::isfinite(d) || d <= 0)
        bad(key, value, "a positive number");
    return d;
}

std::chrono::milliseconds seconds(std::string_view key, std::string_view value) {
    const double s = positiveNumber(key, value);
    // The limit also keeps the multiplication below well inside the range of long long.
    if (s > 24 * 3600) bad(key, value, "at most a day in seconds");
    // "1.5" gives 1500 ms. "0.0001" would round to 0, so it is raised to 1 ms and a positive
    // setting does not become a zero time-out.
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(s * 1000)));
}

std::size_t byteCount(std::string_view key, std::string_view value) {
    const double n = positiveNumber(key, value);
    // Up to 1e15 a double holds whole numbers exactly, so the cast loses nothing. "1e6" is
    // accepted as 1000000.
    if (n != std::floor(n) || n > 1e15) bad(key, value, "a whole number of bytes");
    return static_cast<std::size_t>(n);
}

} // namespace

HttpTransportSettings HttpTransportSettings::fromSettings() {
    HttpTransportSettings settings;
    for (std::string_view key : kKeys)
        if (auto value = engine::Settings::getString(key)) settings.apply(key, *value);
    return settings;
}

bool HttpTransportSettings::apply(std::string_view key, std::string_view value) {
    if (key == "http_connect_timeout") {
        connectTimeout = seconds(key, value);
    } else if (key == "http_request_timeout") {
        requestTimeout = seconds(key, value);
    } else if (key == "http_max_body_bytes") {
        maxBodyBytes = byteCount(key, value);
    } else if (key == "http_max_image_bytes") {
        maxImageBytes = byteCount(key, value);
    } else if (key == "http_max_host_connections") {
        // byteCount has already refused zero, negative numbers and fractions, so only the upper
        // end is left to test.
        const std::size_t n = byteCount(key, value);
        if (n > 256) bad(key, value, "a connection count from 1 to 256");
        maxHostConnections = static_cast<long>(n);
    } else if (key == "download_stall_timeout") {
        downloadStallTimeout = seconds(key, value);
    } else if (key == "download_max_bytes") {
        downloadMaxBytes = static_cast<std::int64_t>(byteCount(key, value));
    } else if (key == "download_min_rate") {
        downloadMinRate = positiveNumber(key, value);
    } else if (key == "download_rate_window") {
        downloadRateWindow = seconds(key, value);
    } else if (key == "http_ca_file") {
        caFile = std::string(value);
    } else if (key == "http_transport") {
        if (value != "curl" && value != "null") bad(key, value, "\"curl\" or \"null\"");
        backend = std::string(value);
    } else {
        return false;
    }
    return true;
}

} // namespace hearth::res
