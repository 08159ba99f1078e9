// The transport's settings: defaults, the keys the app copies in, and bad values.
#include <gtest/gtest.h>

#include "core/Error.h"
#include "res/http/HttpTransportSettings.h"

using namespace hearth;

TEST(HttpTransportSettingsTest, AppliesKnownKeysAndRefusesBadValues) {
    res::HttpTransportSettings s;
    EXPECT_EQ(s.connectTimeout, std::chrono::seconds(10));
    EXPECT_EQ(s.requestTimeout, std::chrono::seconds(20));
    EXPECT_EQ(s.downloadMaxBytes, std::int64_t{2} << 30);
    EXPECT_EQ(s.downloadMinRate, 1024);
    EXPECT_EQ(s.downloadRateWindow, std::chrono::seconds(30));
    EXPECT_TRUE(s.apply("http_connect_timeout", "2.5"));
    EXPECT_TRUE(s.apply("http_request_timeout", "7"));
    EXPECT_TRUE(s.apply("http_max_body_bytes", "1000"));
    EXPECT_TRUE(s.apply("http_max_image_bytes", "2000"));
    EXPECT_TRUE(s.apply("http_max_host_connections", "3"));
    EXPECT_TRUE(s.apply("download_stall_timeout", "1"));
    EXPECT_TRUE(s.apply("download_max_bytes", "5000000"));
    EXPECT_TRUE(s.apply("download_min_rate", "512"));
    EXPECT_TRUE(s.apply("download_rate_window", "4"));
    EXPECT_TRUE(s.apply("http_ca_file", "/etc/ssl/certs/ca-certificates.crt"));
    EXPECT_TRUE(s.apply("http_transport", "null"));
    EXPECT_EQ(s.connectTimeout, std::chrono::milliseconds(2500));
    EXPECT_EQ(s.requestTimeout, std::chrono::seconds(7));
    EXPECT_EQ(s.maxBodyBytes, 1000u);
    EXPECT_EQ(s.maxImageBytes, 2000u);
    EXPECT_EQ(s.maxHostConnections, 3);
    EXPECT_EQ(s.downloadStallTimeout, std::chrono::seconds(1));
    EXPECT_EQ(s.downloadMaxBytes, 5000000);
    EXPECT_EQ(s.downloadMinRate, 512);
    EXPECT_EQ(s.downloadRateWindow, std::chrono::seconds(4));
    EXPECT_EQ(s.backend, "null");
    EXPECT_FALSE(s.apply("http_unknown", "1"));
    for (std::string_view key : res::HttpTransportSettings::kKeys)
        EXPECT_TRUE(res::HttpTransportSettings{}.apply(key, key == "http_transport" ? "curl" : "1")) << key;
    const std::pair<const char*, const char*> bad[] = {{"http_connect_timeout", "0"},    {"http_connect_timeout", "-1"},
                                                       {"http_request_timeout", "soon"}, {"http_max_body_bytes", "1.5"},
                                                       {"http_max_host_connections", "0"}, {"http_transport", "carrier pigeon"},
                                                       {"download_max_bytes", "1e3.5"},  {"download_min_rate", "0"},
                                                       {"download_rate_window", "-2"}};
    for (auto [key, value] : bad) EXPECT_THROW(s.apply(key, value), core::Error) << key << "=" << value;
}
