#pragma once
// The numbers and switches of the HTTP transport and the background downloads. Defaults suit a game client;
// the app reads the build settings of the same names at start (fromSettings) and hands them to
// HttpTransport::configure, and tests shorten the time-outs.
//
// Setting keys (settings.json, `--set KEY=VALUE`, HEARTH_<KEY>):
//   http_connect_timeout      seconds to establish a connection (requests and downloads)          10
//   http_request_timeout      seconds for a whole request, connect included                       20
//   http_max_body_bytes       largest answer body a request accepts                                16 MiB
//   http_max_image_bytes      largest picture the image fetch accepts                              8 MiB
//   http_max_host_connections parallel connections to one host; further requests queue             6
//   download_stall_timeout    seconds a download may go without receiving a byte                   30
//   download_max_bytes        largest file a download accepts (announced or not)                   2 GiB
//   download_min_rate         bytes a second a download must average over each rate window         1024
//   download_rate_window      seconds of the rate windows                                          30
//   http_ca_file              CA bundle to verify TLS peers with (empty: the system store)         ""
//   http_transport            "curl" (the network) or "null" (every request fails: offline runs)   curl
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hearth::res {

struct HttpTransportSettings {
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds requestTimeout{20'000};
    std::size_t maxBodyBytes = 16u << 20;
    std::size_t maxImageBytes = 8u << 20;
    long maxHostConnections = 6;
    std::chrono::milliseconds downloadStallTimeout{30'000};
    std::int64_t downloadMaxBytes = std::int64_t{2} << 30;
    double downloadMinRate = 1024;
    std::chrono::milliseconds downloadRateWindow{30'000};
    std::string caFile;
    std::string backend = "curl";

    // The setting keys above, for the app to copy from the build settings.
    static constexpr std::array<std::string_view, 11> kKeys{
        "http_connect_timeout",      "http_request_timeout",   "http_max_body_bytes", "http_max_image_bytes",
        "http_max_host_connections", "download_stall_timeout", "http_ca_file",         "http_transport",
        "download_max_bytes",        "download_min_rate",      "download_rate_window"};

    // Sets the setting named `key` from its text. False for a key that is not one of the above; a value that
    // does not fit the key (not a positive number, an unknown backend) raises core::Error naming both.
    bool apply(std::string_view key, std::string_view value);

    // The defaults with every key above that the build settings hold applied over them; a bad value raises
    // core::Error as apply() does.
    static HttpTransportSettings fromSettings();
};

} // namespace hearth::res
