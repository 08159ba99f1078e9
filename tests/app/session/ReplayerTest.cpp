/*
 * Checks how a recorded session is read back and compared with what a replay does. The tests write
 * small recordings to the temporary folder and open each with a replayer, which hands out incoming
 * events by frame and checks outgoing ones against the recorded sends. A replayer moves forward as
 * it is used: an event is delivered once and a matching send is used up, so the order of calls
 * within a test matters. Files that cannot be read as recordings must be refused with the path and
 * line of the problem.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/session/Replayer.h"
#include "core/Error.h"
#include "engine/platform/Settings.h"

namespace hearth::app::session {
namespace {

namespace fs = std::filesystem;

// The temporary stream closes at the end of its statement, so the file is complete before its path
// is returned. The process id keeps parallel runs apart; the same name in one process overwrites
// the earlier file.
std::string writeFile(const std::string& name, const std::string& text) {
    const fs::path p = fs::temp_directory_path() / ("hearth-replayer-" + std::to_string(::getpid()) + "-" + name);
    std::ofstream(p) << text;
    return p.string();
}

const char* kHeader = R"({"format":"hearth-session","version":1,"seed":"00000000000000ff","dt":0.02,"masked":[]})" "\n";

// Two sends at frames 4 and 9; the replay's send is compared with the next one in order.
const std::string kRecording = std::string(kHeader) +
    R"({"f":0,"ch":"frame","dt":0.02})" "\n"
    R"({"f":4,"ch":"ws.connect","out":true,"conn":1,"url":"ws://127.0.0.1:1/"})" "\n"
    R"({"f":6,"ch":"ws.open","conn":1})" "\n"
    R"({"f":7,"ch":"frame","dt":0.5})" "\n"
    R"({"f":9,"ch":"ws.send","out":true,"conn":1,"data":"AAEC"})" "\n";

TEST(Replayer, ReadsTheSeedTheFrameTimesAndTheEventsByFrame) {
    Replayer r(writeFile("events", kRecording));
    EXPECT_EQ(r.seed(), 0xffu);
    // A frame time holds until the next recorded one: frame 3 still has the 0.02 of frame 0, and
    // frame 100 keeps the 0.5 set at frame 7.
    EXPECT_EQ(r.frameTime(3), 0.02);
    EXPECT_EQ(r.frameTime(7), 0.5);
    EXPECT_EQ(r.frameTime(100), 0.5);
    // The connect of frame 4 has passed by now, but it is marked as outgoing, so it is not
    // delivered as an event.
    EXPECT_TRUE(r.due("ws", 5).empty());
    const auto due = r.due("ws", 6);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0]["ch"], "ws.open");
    EXPECT_TRUE(r.due("ws", 6).empty()) << "an event is delivered once";
}

TEST(Replayer, ADifferentSendNamesTheFrameTheChannelAndBothValues) {
    struct Case {
        long frame;
        std::string channel;
        nlohmann::json fields;
        std::string want; // the message, or empty for agreement
    };
    const nlohmann::json connect = {{"conn", 1}, {"url", "ws://127.0.0.1:1/"}};
    // A difference in the fields alone shows just the two values. When the frame or the channel
    // differs, the message also names the recorded channel and frame.
    const Case cases[] = {
        {4, "ws.connect", connect, ""},
        {4, "ws.connect", {{"conn", 1}, {"url", "ws://127.0.0.1:2/"}},
         R"(replay diverged at frame 4 on ws.connect: recorded {"conn":1,"url":"ws://127.0.0.1:1/"}, the scripts sent {"conn":1,"url":"ws://127.0.0.1:2/"})"},
        {5, "ws.connect", connect,
         R"(replay diverged at frame 5 on ws.connect: recorded ws.connect at frame 4 {"conn":1,"url":"ws://127.0.0.1:1/"}, the scripts sent {"conn":1,"url":"ws://127.0.0.1:1/"})"},
        {4, "http.request", connect,
         R"(replay diverged at frame 4 on http.request: recorded ws.connect at frame 4 {"conn":1,"url":"ws://127.0.0.1:1/"}, the scripts sent {"conn":1,"url":"ws://127.0.0.1:1/"})"},
    };
    const std::string path = writeFile("sends", kRecording);
    for (const Case& c : cases) {
        // A new replayer for each case puts the connect of frame 4 back as the next expected send.
        Replayer r(path);
        const auto problem = r.expect(c.frame, c.channel, c.fields);
        EXPECT_EQ(problem.value_or(""), c.want) << c.channel << " at " << c.frame;
    }
}

TEST(Replayer, SendsBeyondTheRecordingAndSendsNeverMadeDiverge) {
    Replayer r(writeFile("ends", kRecording));
    // Asking what is missing uses nothing up: the connect reported here is still matched by the
    // next call.
    EXPECT_EQ(r.missing(3).value_or(""),
              R"(replay diverged at frame 3 on ws.connect: recorded at frame 4 {"conn":1,"url":"ws://127.0.0.1:1/"}, the scripts sent nothing)");
    EXPECT_FALSE(r.expect(4, "ws.connect", {{"conn", 1}, {"url", "ws://127.0.0.1:1/"}}));
    EXPECT_FALSE(r.expect(9, "ws.send", {{"conn", 1}, {"data", "AAEC"}}));
    // Both recorded sends have been matched, so nothing is left to miss, however late the frame.
    EXPECT_FALSE(r.missing(20));
    EXPECT_EQ(r.expect(12, "ws.send", {{"conn", 1}, {"data", "AA=="}}).value_or(""),
              R"(replay diverged at frame 12 on ws.send: the recording has nothing more sent, the scripts sent {"conn":1,"data":"AA=="})");
}

TEST(Replayer, RefusesFilesThatAreNotRecordingsOfThisVersion) {
    const struct {
        const char* name;
        std::string text;
        std::string want;
    } cases[] = {
        {"plain", "{\"frame\": 3}\n", ":1: not a session recording"},
        {"future", R"({"format":"hearth-session","version":99,"seed":"0"})" "\n", ":1: recording version 99, this build reads version 1"},
        {"broken", std::string(kHeader) + "{\"f\":1,\"ch\":\n", ":2: not a JSON object"},
        {"no frame", std::string(kHeader) + "{\"ch\":\"ws.open\"}\n", ":2: a record needs \"f\""},
    };
    for (const auto& c : cases) {
        const std::string path = writeFile(c.name, c.text);
        try {
            Replayer r(path);
            // This records a failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << " was read";
        } catch (const core::Error& e) {
            EXPECT_NE(std::string(e.what()).find(path + c.want), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace hearth::app::session
