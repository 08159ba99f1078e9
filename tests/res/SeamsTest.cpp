// What the app's start-up wiring of this library gives the script host below it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Error.h"
#include "core/Log.h"
#include "host/HostServices.h"
#include "res/Seams.h"
#include "res/download/ThreadManager.h"
#include "res/util/Util.h"

using namespace hearth;

namespace {

class SeamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fills static slots that TearDown does not empty, so the wiring outlasts the test. The
        // sink is added afterwards and records only what the test itself writes.
        res::installSeams();
        sink = core::Log::addSink([this](core::LogLevel level, std::string_view line) {
            lines.push_back({level, std::string(line)});
        });
    }
    void TearDown() override {
        core::Log::removeSink(sink);
        // The gate is a static flag that a test below leaves closed; later tests in the process
        // need it open.
        res::Util::hasLog = true;
    }
    struct Line {
        core::LogLevel level;
        std::string text;
    };
    std::vector<Line> lines;
    int sink = -1;
};

TEST_F(SeamsTest, TheHostsLogLinesTakeTheUtilityLineFormatAndItsGate) {
    struct Case {
        void (*write)(const std::string&);
        core::LogLevel level;
        const char* tag;
    };
    for (const Case& c : {Case{&host::HostServices::Log, core::LogLevel::Info, "\t[Log]"},
                          Case{&host::HostServices::LogError, core::LogLevel::Error, "\t[Error]"}}) {
        lines.clear();
        res::Util::hasLog = true;
        c.write("host says");
        ASSERT_EQ(lines.size(), 1u) << c.tag;
        EXPECT_EQ(lines[0].level, c.level);
        const std::string& text = lines[0].text;
        // A line reads as tick count, tab, tag and text. The count differs from run to run, so
        // only the part from the tab on is compared.
        const std::size_t tab = text.find('\t');
        ASSERT_NE(tab, std::string::npos) << text;
        EXPECT_GT(tab, 0u) << text; // the tick count comes first
        EXPECT_EQ(text.substr(tab), std::string(c.tag) + "host says");
        res::Util::hasLog = false;
        c.write("hidden");
        // Still one line: with hasLog off, the second write never reached the sink.
        EXPECT_EQ(lines.size(), 1u) << c.tag;
    }
}

TEST_F(SeamsTest, ThreadRoutinesAskTheScriptHostWhichHasNotBooted) {
    ASSERT_TRUE(res::ThreadManager::startRoutine);
    try {
        // The null routine does no harm here, because the missing script host is reported before
        // the routine matters. This holds only while nothing in the test process has booted one.
        res::ThreadManager::startRoutine(nullptr);
        FAIL() << "a routine started without a script host";
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "ThreadManager: the script host has not booted");
    }
}

} // namespace
