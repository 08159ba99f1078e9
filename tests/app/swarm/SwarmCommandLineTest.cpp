// `hearth swarm`'s options: its own, the run options it passes on (checked as run checks them), and the ones
// that belong to each client alone.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

using namespace hearth::app;

// The swarm's own options are mixed in among the run options here, so the split cannot depend on
// their position.
TEST(SwarmCommandLine, SplitsItsOwnOptionsFromTheClientsRunOptions) {
    const Command c = parseCommandLine({"swarm", "g", "--dt", "0.02", "-n", "20", "--set", "server=ws://x",
                                        "--concurrency", "5", "--seconds", "3", "--frames", "9", "--json", "s.json",
                                        "--dir", "out", "--headless"});
    // The swarm options below mean something only for this kind of command, so the test stops if
    // it is another.
    ASSERT_EQ(c.kind, Command::Swarm);
    const SwarmOptions& s = c.swarm;
    EXPECT_EQ(s.game, "g");
    EXPECT_EQ(s.clients, 20);
    EXPECT_EQ(s.concurrency, 5);
    EXPECT_EQ(s.seconds, 3.0);
    EXPECT_EQ(s.jsonFile, "s.json");
    EXPECT_EQ(s.dir, "out");
    // Run options are passed on as the words that were given, in their order, with each value
    // right after its option. The 0.02 stays text, and --headless stands alone because it takes no
    // value.
    EXPECT_EQ(s.runArgs, (std::vector<std::string>{"--dt", "0.02", "--set", "server=ws://x", "--frames", "9", "--headless"}));
}

// A missing -n and a count of 0 share one message, while text that is no number and a count above
// the limit each have their own: 200000 is a whole number but exceeds 100000.
TEST(SwarmCommandLine, RefusesBadCalls) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"swarm", "g"}, "swarm needs -n N, one client or more"},
        {{"swarm", "g", "-n", "0"}, "swarm needs -n N, one client or more"},
        {{"swarm", "-n", "3"}, "swarm needs a GAME"},
        {{"swarm", "g", "-n", "x"}, "option -n needs a whole number, got 'x'"},
        {{"swarm", "g", "-n", "200000"}, "option -n is out of range (at most 100000 clients)"},
        {{"swarm", "g", "-n", "2", "--concurrency"}, "option --concurrency needs a value"},
        {{"swarm", "g", "-n", "2", "--data-dir", "d"}, "option --data-dir cannot be given to a swarm: every client has its own"},
        {{"swarm", "g", "-n", "2", "--log", "l"}, "option --log cannot be given to a swarm: every client has its own"},
        {{"swarm", "g", "-n", "2", "--automation", "1"}, "option --automation cannot be given to a swarm: every client has its own"},
        {{"swarm", "g", "-n", "2", "--debug", "1"}, "option --debug cannot be given to a swarm: every client has its own"},
        {{"swarm", "g", "-n", "2", "--profile", "p"}, "option --profile cannot be given to a swarm: every client has its own"},
        // Run options are checked before any client starts.
        {{"swarm", "g", "-n", "2", "--dt", "0"}, "option --dt needs a positive number, got '0'"},
        {{"swarm", "g", "-n", "2", "--fast"}, "unknown option --fast"},
        {{"swarm", "g", "-n", "2", "--set", "=v"}, "option --set needs KEY=VALUE, got '=v'"},
    };
    for (const auto& [args, message] : cases) {
        try {
            parseCommandLine(args);
            ADD_FAILURE() << "accepted: " << args.back();
        } catch (const UsageError& e) {
            // The whole message is compared, so changing its wording means changing this table
            // too.
            EXPECT_EQ(e.message, message);
        }
    }
}

// Port 0 is a valid value and must stay distinct from no option at all, so the parsed port is
// optional. 65536 is refused as one past the highest port, 65535, and an empty value does not
// count as 0.
TEST(SwarmCommandLine, AutomationTakesAPortOnly) {
    EXPECT_EQ(parseCommandLine({"run", "g", "--automation", "0"}).run.automationPort, 0);
    EXPECT_EQ(parseCommandLine({"run", "g", "--automation", "8123"}).run.automationPort, 8123);
    EXPECT_FALSE(parseCommandLine({"run", "g"}).run.automationPort.has_value());
    for (const char* bad : {"65536", "-1", "http", ""}) EXPECT_THROW(parseCommandLine({"run", "g", "--automation", bad}), UsageError) << bad;
}
