/*
 * Checks scripted input: text with one JSON event per line is parsed into events, and apply()
 * hands those due by a given frame to a sink. A recording sink shows the exact order and
 * coordinates, and PlatformInputSink shows the effect on the engine's input state and on the
 * application callbacks. Parse errors are compared as whole messages with file name and line
 * number. A script keeps its place between apply() calls, so frames are applied in rising order
 * unless rewind() is called.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "PlatformTestSupport.h"
#include "core/Error.h"
#include "engine/object/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/InputScript.h"
#include "engine/platform/PlatformInputSink.h"

using namespace hearth;
using engine::InputScript;

namespace {

// Parsing alone must find the error, as nothing is applied here. Text that parses gives "(no
// error)", which matches no expected message and so fails the comparison.
std::string errorOf(std::string_view text) {
    try {
        InputScript::parse(text, "play.jsonl");
    } catch (const core::Error& e) {
        return e.what();
    }
    return "(no error)";
}

// Runs frames 0..last and returns what each frame delivered.
std::vector<std::vector<std::string>> play(InputScript& script, int last, int screenHeight = 720) {
    test::RecordingSink sink;
    std::vector<std::vector<std::string>> frames;
    for (int f = 0; f <= last; ++f) {
        script.apply(f, sink, screenHeight);
        // take() empties the sink, so each entry holds the events of its own frame only. The loop
        // includes last, so play(script, 8) returns nine entries.
        frames.push_back(sink.take());
    }
    return frames;
}

} // namespace

// The comment line and the blank line are skipped. The frame 3 key line stands before frame 1 in
// the text, so lines need not be sorted by frame, yet events of the same frame keep their order in
// the file.
TEST(InputScript, GoodLinesArriveOnTheirFrameInFileOrder) {
    InputScript script = InputScript::parse(R"(# a scripted session
{"frame": 3, "key": "down", "code": 27}
{"frame": 1, "touch": "down", "id": 0, "x": 100, "y": 200}

{"frame": 2, "touch": "move", "x": 120.5, "y": 0}
{"frame": 3, "key": "up", "code": "Escape"}
{"frame": 3, "touch": "up"}
{"frame": 4, "text": "héllo"}
{"frame": 4, "key": "press", "code": "a"}
{"frame": 5, "pause": true}
{"frame": 5, "pause": false}
{"frame": 6, "focus": false}
{"frame": 7, "quit": 4}
)",
                                            "play.jsonl");
    // The last frame is the highest one named, here that of the quit event.
    EXPECT_EQ(script.lastFrame(), 7);
    const auto frames = play(script, 8);
    using V = std::vector<std::string>;
    EXPECT_EQ(frames[0], V{});
    // y counts from the top in the file and from the bottom in the engine: 720 - 200 = 520.
    EXPECT_EQ(frames[1], V{"touch began 0 100,520"});
    // The move gives no id and is delivered as touch 0. Its y of 0 is the top edge, so it becomes
    // 720 - 0 = 720.
    EXPECT_EQ(frames[2], V{"touch moved 0 120.5,720"});
    // The touch ends where it last was.
    EXPECT_EQ(frames[3], (V{"key down 27", "key up 27", "touch ended 0 120.5,720"}));
    // A "press" is delivered as down and up within one frame, and the name "a" becomes code 97.
    EXPECT_EQ(frames[4], (V{"text héllo", "key down 97", "key up 97"}));
    EXPECT_EQ(frames[5], (V{"pause", "resume"}));
    EXPECT_EQ(frames[6], V{"blur"});
    EXPECT_EQ(frames[7], V{"quit 4"});
    EXPECT_EQ(frames[8], V{});
    EXPECT_TRUE(script.finished());
}

TEST(InputScript, ASkippedFrameLosesNothingAndRewindPlaysAgain) {
    InputScript script = InputScript::parse("{\"frame\": 2, \"text\": \"a\"}\n{\"frame\": 5, \"text\": \"b\"}\n"
                                            "{\"frame\": 9, \"text\": \"c\"}",
                                            "play.jsonl");
    test::RecordingSink sink;
    script.apply(6, sink, 720); // frames 0..5 were never applied one by one
    // Applying frame 6 delivers everything due up to it, so the events of frames 2 and 5 arrive
    // together and the one of frame 9 stays back.
    EXPECT_EQ(sink.take(), (std::vector<std::string>{"text a", "text b"}));
    EXPECT_FALSE(script.finished());
    script.apply(9, sink, 720);
    EXPECT_EQ(sink.take(), std::vector<std::string>{"text c"});
    script.rewind();
    script.apply(100, sink, 720);
    // The sink was emptied before the rewind, so 3 means that each event was delivered exactly
    // once more.
    EXPECT_EQ(sink.events.size(), 3u);
}

TEST(InputScript, BadLinesAreErrorsWithFileAndLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"frame\": 1, \"text\": \"ok\"}\n{\"frame\": 2, \"text\": ", "play.jsonl:2: not valid JSON (column 22)"},
        {"[1, 2]", "play.jsonl:1: each line must be one JSON object"},
        {"{\"text\": \"x\"}", "play.jsonl:1: missing \"frame\""},
        {"{\"frame\": -1, \"text\": \"x\"}", "play.jsonl:1: \"frame\" is out of range"},
        {"{\"frame\": 1.5, \"text\": \"x\"}", "play.jsonl:1: \"frame\" must be an integer"},
        {"{\"frame\": 1}", "play.jsonl:1: no event: expected one of \"key\", \"touch\", \"text\", \"pause\", \"focus\", \"quit\""},
        {"{\"frame\": 1, \"text\": \"x\", \"quit\": 0}", "play.jsonl:1: one event per line: both \"text\" and \"quit\""},
        {"{\"frame\": 1, \"key\": \"down\"}", "play.jsonl:1: a key event needs \"code\""},
        {"{\"frame\": 1, \"key\": \"hold\", \"code\": 27}", "play.jsonl:1: \"key\" must be \"down\", \"up\" or \"press\""},
        {"{\"frame\": 1, \"key\": \"down\", \"code\": \"Esc\"}", "play.jsonl:1: unknown key name \"Esc\""},
        {"{\"frame\": 1, \"key\": \"down\", \"code\": 27, \"x\": 1}", "play.jsonl:1: unknown field \"x\" for a \"key\" event"},
        {"{\"frame\": 1, \"touch\": \"down\", \"x\": 1}", "play.jsonl:1: a touch needs both \"x\" and \"y\", or neither"},
        {"{\"frame\": 1, \"touch\": \"move\"}", "play.jsonl:1: a touch \"move\" needs \"x\" and \"y\""},
        {"\n\n{\"frame\": 1, \"touch\": \"up\", \"id\": 2}", "play.jsonl:3: touch 2 ends without \"x\"/\"y\" before it ever began"},
        {"{\"frame\": 1, \"touch\": \"down\", \"x\": \"1\", \"y\": 2}", "play.jsonl:1: \"x\" must be a number"},
        {"{\"frame\": 1, \"pause\": 1}", "play.jsonl:1: \"pause\" must be true or false"},
        {"{\"frame\": 1, \"text\": 5}", "play.jsonl:1: \"text\" must be a string"},
        {"{\"frame\": 1, \"quit\": \"now\"}", "play.jsonl:1: \"quit\" must be an integer"},
        // An exit status is one byte: the process would end with 256 as 0.
        {"{\"frame\": 1, \"quit\": 256}", "play.jsonl:1: \"quit\" is out of range (an exit status is 0 to 255)"},
        {"{\"frame\": 1, \"quit\": -1}", "play.jsonl:1: \"quit\" is out of range (an exit status is 0 to 255)"},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(errorOf(text), message) << text;
}

TEST(InputScript, LoadReadsAFileAndNamesItInErrors) {
    test::TempDir dir;
    const std::string path = (dir.path() / "input.jsonl").string();
    std::ofstream(path) << "{\"frame\": 0, \"key\": \"press\", \"code\": 13}\r\n{\"frame\": 1, \"focus\": 2}\r\n";
    try {
        InputScript::load(path);
        FAIL();
    } catch (const core::Error& e) {
        EXPECT_EQ(std::string(e.what()), path + ":2: \"focus\" must be true or false");
    }
    // Opening the stream again truncates the file, so only the valid line remains.
    std::ofstream(path) << "{\"frame\": 0, \"key\": \"press\", \"code\": 13}\r\n";
    // A press is stored as one event, although it is delivered as a down and an up.
    EXPECT_EQ(InputScript::load(path).events().size(), 1u);
    EXPECT_THROW(InputScript::load((dir.path() / "missing.jsonl").string()), core::Error);
    // A folder opens like a file on Linux and reads as nothing: it must not pass for an empty script.
    try {
        InputScript::load(dir.path().string());
        ADD_FAILURE() << "a folder was read as an input file";
    } catch (const core::Error& e) {
        EXPECT_EQ(std::string(e.what()), dir.path().string() + ": cannot read the input file (it is a folder)");
    }
    // 255 is the highest exit status accepted, next to the refused 256 in the table of bad lines.
    EXPECT_EQ(InputScript::parse("{\"frame\": 1, \"quit\": 255}", "play.jsonl").events().at(0).code, 255);
}

TEST(InputScript, TheDefaultSinkFeedsInputAndForwardsApplicationEvents) {
    // Input and Application are reached through static calls and not through the sink, so the test
    // resets the engine at its start and end.
    engine::Engine::instance().reset();
    InputScript script = InputScript::parse(R"({"frame": 0, "key": "down", "code": "Escape"}
{"frame": 0, "touch": "down", "x": 10, "y": 700}
{"frame": 0, "text": "hi"}
{"frame": 1, "key": "up", "code": 27}
{"frame": 1, "touch": "move", "x": 30, "y": 690}
{"frame": 1, "pause": true}
{"frame": 1, "pause": true}
{"frame": 1, "focus": false}
{"frame": 2, "quit": 2}
{"frame": 3, "quit": 5}
)",
                                            "play.jsonl");
    engine::PlatformInputSink sink;
    std::vector<std::string> app;
    sink.onPause = [&](bool p) { app.push_back(p ? "pause" : "resume"); };
    sink.onFocus = [&](bool f) { app.push_back(f ? "focus" : "blur"); };
    sink.onQuit = [&](int code) { app.push_back("quit " + std::to_string(code)); };

    // beginFrame() has to come before apply(): it starts a new frame's input, which the script
    // then fills. Called after it, it would drop the text just delivered, as the empty
    // inputString() of the next frame shows.
    engine::Input::beginFrame();
    script.apply(0, sink, 720);
    EXPECT_TRUE(engine::Input::GetKeyDown(27));
    ASSERT_EQ(engine::Input::touchCount(), 1);
    // The script's y of 700 counts from the top, so the engine sees 720 - 700 = 20.
    EXPECT_EQ(engine::Input::GetTouch(0)->position, (core::Vector2{10, 20}));
    EXPECT_EQ(engine::Input::inputString(), "hi");

    engine::Input::beginFrame();
    script.apply(1, sink, 720);
    EXPECT_TRUE(engine::Input::GetKeyUp(27));
    EXPECT_FALSE(engine::Input::GetKey(27));
    EXPECT_EQ(engine::Input::inputString(), "");
    // The touch goes from (10, 20) to (30, 720 - 690 = 30), so the delta is (20, 10). Moving up
    // the screen gives a positive y.
    EXPECT_EQ(engine::Input::GetTouch(0)->deltaPosition, (core::Vector2{20, 10}));
    EXPECT_EQ(engine::Input::GetTouch(0)->phase, engine::TouchPhase::Moved);
    // A repeated pause is heard once.
    EXPECT_EQ(app, (std::vector<std::string>{"pause", "blur"}));
    EXPECT_TRUE(sink.paused());
    EXPECT_FALSE(sink.focused());

    // No beginFrame() is needed here, as the remaining frames carry only quit events and no input
    // state is read after them.
    script.apply(2, sink, 720);
    EXPECT_EQ(app.back(), "quit 2");
    // Without a quit callback the request goes to the application.
    sink.onQuit = nullptr;
    script.apply(3, sink, 720);
    EXPECT_EQ(engine::Application::quitRequested(), 5);
    engine::Engine::instance().reset();
}
