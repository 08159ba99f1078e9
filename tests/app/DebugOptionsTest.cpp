// The debug adapter's options of `hearth run`: --debug PORT and --debug-wait.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

using namespace hearth::app;

TEST(DebugOptions, ParseThePortAndTheWait) {
    const RunOptions plain = parseCommandLine({"run", "g"}).run;
    EXPECT_FALSE(plain.debugPort);
    EXPECT_FALSE(plain.debugWait);
    // The wait is a bare flag that takes no value, but it depends on --debug, as the refused calls
    // below show.
    const RunOptions r = parseCommandLine({"run", "g", "--debug", "4711", "--debug-wait"}).run;
    EXPECT_EQ(r.debugPort, 4711);
    EXPECT_TRUE(r.debugWait);
    EXPECT_EQ(parseCommandLine({"run", "g", "--debug", "0"}).run.debugPort, 0); // any free port
    for (const char* option : {"--debug", "--debug-wait"}) EXPECT_NE(helpText().find(option), std::string::npos);
}

TEST(DebugOptions, RefuseBadCalls) {
    // The cases go from a missing value to one that is no number, then to one that is too large:
    // 65536 is one more than a 16-bit port can hold. In the last case the option itself is well
    // formed, but there is no port to wait on.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"run", "g", "--debug"}, "option --debug needs a value"},
        {{"run", "g", "--debug", "http"}, "option --debug needs a whole number, got 'http'"},
        {{"run", "g", "--debug", "65536"}, "option --debug needs a port number up to 65535"},
        {{"run", "g", "--debug-wait"}, "--debug-wait needs --debug PORT"},
    };
    for (const auto& [args, message] : cases) {
        try {
            parseCommandLine(args);
            ADD_FAILURE() << "accepted: " << message;
        } catch (const UsageError& e) {
            // Compared in full, since the messages name the limit and the option that is needed.
            EXPECT_EQ(e.message, message);
        }
    }
}
