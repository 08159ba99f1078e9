/*
 * Feeds argument lists to the command line parser and checks the fields it fills or the exact
 * complaint it throws. A parsed command carries a kind and a separate group of options for each
 * command, so a test looks at the kind and then at the group that belongs to it. Refused calls
 * arrive as a UsageError; the tables of bad calls loop over arguments and expected messages and
 * report every case that slips through. The parser is called directly, and no game is started.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

using namespace hearth::app;

TEST(CommandLine, ParsesEveryRunOption) {
    Command c = parseCommandLine({"run", "games/demo", "--data-dir", "/tmp/d", "--headless", "--frames", "100",
                                  "--seconds", "2.5", "--dt", "0.02", "--size", "640x480", "--log", "l.txt",
                                  "--input", "in.jsonl", "--host", "host.jsonl", "--set", "a=b=c", "--set", "x="});
    ASSERT_EQ(c.kind, Command::Run);
    const RunOptions& r = c.run;
    EXPECT_EQ(r.game, "games/demo");
    EXPECT_EQ(r.dataDir, "/tmp/d");
    EXPECT_TRUE(r.headless);
    EXPECT_EQ(r.frames, 100);
    // seconds and dt are read through a dereference, while frames is compared directly.
    // EXPECT_DOUBLE_EQ allows for rounding in the last places.
    EXPECT_DOUBLE_EQ(*r.seconds, 2.5);
    EXPECT_DOUBLE_EQ(*r.dt, 0.02);
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 480);
    EXPECT_EQ(r.logFile, "l.txt");
    EXPECT_EQ(r.inputFile, "in.jsonl");
    EXPECT_EQ(r.hostFile, "host.jsonl");
    ASSERT_EQ(r.settings.size(), 2u);
    // A setting is split at its first equals sign, so "a=b=c" gives key "a" and value "b=c".
    EXPECT_EQ(r.settings[0], (std::pair<std::string, std::string>{"a", "b=c"}));
    // An empty value is allowed, but an empty key is not: "=v" is among the refused calls below.
    EXPECT_EQ(r.settings[1], (std::pair<std::string, std::string>{"x", ""}));
}

TEST(CommandLine, RefusesBadCalls) {
    // Each entry pairs the arguments after the program name with the full message. The first is an
    // empty list, the call with no command at all. The others cover unknown names, a missing or
    // malformed value, a surplus argument and missing required parts.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "no command given"},
        {{"fly"}, "unknown command 'fly'"},
        {{"run", "g", "--fast"}, "unknown option --fast"},
        {{"run"}, "run needs a GAME (package folder, .hpk file or game source folder)"},
        {{"run", "g", "--frames"}, "option --frames needs a value"},
        {{"run", "g", "--frames", "ten"}, "option --frames needs a whole number, got 'ten'"},
        {{"run", "g", "--dt", "0"}, "option --dt needs a positive number, got '0'"},
        {{"run", "g", "--size", "800"}, "option --size needs WIDTHxHEIGHT, got '800'"},
        {{"run", "g", "--set", "=v"}, "option --set needs KEY=VALUE, got '=v'"},
        {{"run", "g", "h"}, "unexpected argument 'h'"},
        {{"pack", "dir", "-o", "x.bundle"}, "pack needs DIR, --name NAME and -o FILE.bundle"},
        {{"package", "src"}, "package needs GAME_SRC and -o OUT"},
    };
    for (const auto& [args, message] : cases) {
        try {
            parseCommandLine(args);
            ADD_FAILURE() << "accepted: " << message;
        } catch (const UsageError& e) {
            EXPECT_EQ(e.message, message);
        }
    }
}

// Every numeric option refuses what would boot and then misbehave: infinities, NaN, signs, zero where it
// means nothing, and trailing text. (--frames 0 and --seconds 0 mean "boot, then stop": a boot check.)
TEST(CommandLine, RefusesBadNumbers) {
    // Several values look harmless but convert badly: "1e-400" is too small for a double and
    // becomes 0, "1e999" is too large, and "0x10" is a hexadecimal form that C's strtod would
    // take. "-0" is refused for its sign although it equals the allowed 0. The long frame count
    // exceeds any 64-bit integer, and the size list covers zero sides, missing parts, spaces,
    // signs, a capital X and a width that is too large.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"--dt", {"inf", "-inf", "infinity", "nan", "-0.02", "0", "0.0", "1e-400", "0.02s", " 0.02", "", "1e999", "0x10"}},
        {"--seconds", {"inf", "nan", "-1", "-0", "2.5x", "", "1e999"}},
        {"--frames", {"-1", "+5", "5.0", "1e3", "12abc", "", "99999999999999999999"}},
        {"--size", {"0x720", "1280x0", "-1x720", "1280x", "x720", "1280x720x1", "1280 x720", "1280X720", "+1280x720",
                    "16385x720"}},
    };
    for (const auto& [option, values] : cases) {
        for (const std::string& value : values) {
            try {
                parseCommandLine({"run", "g", option, value});
                ADD_FAILURE() << "accepted: " << option << " '" << value << "'";
            } catch (const UsageError& e) {
                // The wording is left open here, but the message must name the option and quote
                // the value as typed, so an empty value has to show up as ''.
                EXPECT_NE(e.message.find("option " + option), std::string::npos) << e.message;
                EXPECT_NE(e.message.find("'" + value + "'"), std::string::npos) << e.message;
            }
        }
    }
    // The smallest meaningful values still pass.
    const RunOptions r = parseCommandLine({"run", "g", "--dt", "1e-6", "--seconds", "0", "--frames", "0",
                                           "--size", "1x1"}).run;
    // The step must be greater than zero, however small, while the two limits below may be exactly
    // zero.
    EXPECT_DOUBLE_EQ(*r.dt, 1e-6);
    EXPECT_DOUBLE_EQ(*r.seconds, 0);
    EXPECT_EQ(r.frames, 0);
    EXPECT_EQ(r.width, 1);
}

TEST(CommandLine, ParsesTheToolCommands) {
    // Every value differs from the others, so an option stored in the wrong field would show.
    Command p = parseCommandLine({"pack", "ui", "--name", "UI", "-o", "ui.bundle", "--sign", "k.pem"});
    EXPECT_EQ(p.kind, Command::Pack);
    EXPECT_EQ(p.pack.dir, "ui");
    EXPECT_EQ(p.pack.name, "UI");
    EXPECT_EQ(p.pack.signKey, "k.pem");
    EXPECT_EQ(parseCommandLine({"package", "src", "-o", "out.hpk"}).package.output, "out.hpk");
    // Without -o, keygen falls back to this file name.
    EXPECT_EQ(parseCommandLine({"keygen"}).keygen.output, "bundle-signing.pem");
    EXPECT_EQ(parseCommandLine({"--help"}).kind, Command::Help);
    EXPECT_EQ(parseCommandLine({"--version"}).kind, Command::Version);
    // --help lists every option of run.
    for (const char* option : {"--data-dir", "--headless", "--frames", "--seconds", "--dt", "--size", "--log",
                               "--input", "--host", "--set"})
        EXPECT_NE(helpText().find(option), std::string::npos) << option;
}

TEST(CommandLine, HostSocketNamesTheExternalHost) {
    EXPECT_EQ(parseCommandLine({"run", "g", "--host-socket", "/tmp/h.sock"}).run.hostSocket, "/tmp/h.sock");
    // An empty path stands for a run without the option, which is why the option with no value is
    // refused and not read as empty.
    EXPECT_EQ(parseCommandLine({"run", "g"}).run.hostSocket, "");
    try {
        parseCommandLine({"run", "g", "--host-socket"});
        ADD_FAILURE() << "a missing socket path passed";
    } catch (const UsageError& e) {
        EXPECT_EQ(e.message, "option --host-socket needs a value");
    }
    // The placeholder is part of the search, so this checks that the help shows the option
    // together with its value.
    EXPECT_NE(helpText().find("--host-socket PATH"), std::string::npos);
}

TEST(CommandLine, ParsesTheProfileAndWatchOptions) {
    // The options are copied out of the temporary command, so they stay valid after this
    // statement.
    const RunOptions r = parseCommandLine({"run", "games/demo", "--profile", "p.txt", "--watch"}).run;
    EXPECT_EQ(r.profileFile, "p.txt");
    EXPECT_TRUE(r.watch);
    const RunOptions plain = parseCommandLine({"run", "games/demo"}).run;
    EXPECT_TRUE(plain.profileFile.empty());
    EXPECT_FALSE(plain.watch);
    // --profile is the last argument here, so nothing is left to serve as its value.
    EXPECT_THROW(parseCommandLine({"run", "games/demo", "--profile"}), UsageError);
}

TEST(CommandLine, ParsesTheRecordAndReplayOptions) {
    EXPECT_EQ(parseCommandLine({"run", "g", "--record", "s.jsonl"}).run.recordFile, "s.jsonl");
    EXPECT_EQ(parseCommandLine({"run", "g", "--replay", "s.jsonl"}).run.replayFile, "s.jsonl");
    EXPECT_TRUE(parseCommandLine({"run", "g"}).run.recordFile.empty());
    EXPECT_THROW(parseCommandLine({"run", "g", "--replay"}), UsageError);
    try {
        // Each option is complete and valid alone; only the pair is refused, so this rule looks
        // across options and not at a single value.
        parseCommandLine({"run", "g", "--record", "a", "--replay", "b"});
        ADD_FAILURE() << "recording and replaying at once passed";
    } catch (const UsageError& e) {
        EXPECT_EQ(e.message, "--record and --replay exclude each other");
    }
}
