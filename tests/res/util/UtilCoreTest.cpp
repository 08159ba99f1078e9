/*
 * Pins the exact text of Util's log lines, the switch that silences them, and the MD5 and random
 * string helpers. The switch is static, so the gating test leaves it on for whatever runs next.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/Log.h"
#include "res/util/Util.h"

using hearth::res::Util;
using namespace hearth;

TEST(UtilCore, LogLineIsTicksTabTagMessage) {
    EXPECT_EQ(Util::FormatLogLine(47110, "[Log]", "hello"), "4711\t[Log]hello");
    EXPECT_EQ(Util::FormatLogLine(0, "[Warn]", "w"), "0\t[Warn]w");
    // Hundredths of a second, wrapping every 1000 seconds.
    EXPECT_EQ(Util::FormatLogLine(1000009u, "[Error]", "e"), "0\t[Error]e");
    // The largest 32-bit value: 4294967295 / 10 gives 429496729, whose remainder by 100000 is
    // 96729.
    EXPECT_EQ(Util::FormatLogLine(4294967295u, "[Log]", ""), "96729\t[Log]");
}

TEST(UtilCore, HasLogGatesAllThreeLevels) {
    std::vector<std::string> lines;
    const int sink = core::Log::addSink([&](core::LogLevel, std::string_view l) { lines.emplace_back(l); });
    Util::hasLog = false;
    Util::Log("a");
    Util::LogWarn("b");
    Util::LogError("c");
    EXPECT_TRUE(lines.empty());
    Util::hasLog = true;
    Util::LogWarn("b");
    // Removed before the ASSERT, which can return early and would leave the sink with a dangling
    // reference to lines.
    core::Log::removeSink(sink);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\t[Warn]b"), std::string::npos);
}

TEST(UtilCore, Md5AndRandomString) {
    EXPECT_EQ(Util::Md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Util::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Util::Md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    const std::string s = Util::RandomString(64);
    EXPECT_EQ(s.size(), 64u);
    // isalnum is undefined for negative values other than EOF, hence the cast.
    for (char c : s) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
    std::set<std::string> distinct;
    for (int i = 0; i < 20; ++i) distinct.insert(Util::RandomString(16));
    EXPECT_EQ(distinct.size(), 20u);
    EXPECT_EQ(Util::RandomString(0), "");
}
