/*
 * Pins down the exact JSON text that Analytics::eventLine builds from an event name, typed
 * parameters and a time in milliseconds, including what becomes of text that is not valid UTF-8.
 */
#include <gtest/gtest.h>

#include "platform/Analytics.h"

using namespace hearth;
using platform::Analytics;
using platform::AnalyticsParameter;

TEST(AnalyticsEventLineTest, MembersInOrderWithTypedParameters) {
    struct Case {
        std::vector<AnalyticsParameter> parameters;
        std::string line;
    };
    // The coins value is 2^53 + 1, which a double cannot hold: passing it through one would print
    // 9007199254740992. The value 3.0 must keep its fraction so that a whole double still reads as
    // a double.
    const std::vector<Case> cases = {
        {{}, R"({"name":"open","time":1700000000123,"parameters":[]})"},
        {{AnalyticsParameter("level", std::int32_t{7})},
         R"({"name":"open","time":1700000000123,"parameters":[{"name":"level","type":"int","value":7}]})"},
        {{AnalyticsParameter("coins", std::int64_t{9007199254740993})},
         R"({"name":"open","time":1700000000123,"parameters":[{"name":"coins","type":"long","value":9007199254740993}]})"},
        {{AnalyticsParameter("ratio", 2.5), AnalyticsParameter("whole", 3.0)},
         R"({"name":"open","time":1700000000123,"parameters":[{"name":"ratio","type":"double","value":2.5},)"
         R"({"name":"whole","type":"double","value":3.0}]})"},
        {{AnalyticsParameter("shop", std::string("gem \"pack\"\n"))},
         R"({"name":"open","time":1700000000123,"parameters":[{"name":"shop","type":"string","value":"gem \"pack\"\n"}]})"},
    };
    for (const Case& c : cases) EXPECT_EQ(Analytics::eventLine("open", c.parameters, 1700000000123), c.line);
}

TEST(AnalyticsEventLineTest, IllFormedTextIsReplacedNotRefused) {
    // The byte ff cannot occur in UTF-8, and c3 opens a two-byte character that never ends. Each
    // comes out as the three bytes ef bf bd, the replacement character U+FFFD.
    const std::string line = Analytics::eventLine("bad\xff", {AnalyticsParameter("p", std::string("\xc3"))}, 1);
    EXPECT_EQ(line, "{\"name\":\"bad\xef\xbf\xbd\",\"time\":1,\"parameters\":[{\"name\":\"p\",\"type\":\"string\",\"value\":\"\xef\xbf\xbd\"}]}");
}
