/*
 * Checks the replay of host messages from a text with one JSON object per line. Parsing turns the
 * text into messages tied to frames, and deliver, called with a rising frame number, passes those
 * that are due to a method of a named scene object. The tests register a small component that
 * records what it receives, so delivery runs through the type registry as it would for an engine
 * class. The other tests compare the errors for bad lines and unreadable files word for word.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/ScriptedHost.h"
#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/object/Engine.h"
#include "engine/scene/SceneObject.h"

using namespace hearth;

namespace {

class Receiver : public engine::Component {
public:
    // Kept in order of arrival, so the test sees both which messages came and when.
    std::vector<std::string> got;
    void RechargeResult(const std::string& arg) { got.push_back(arg); }
};

const core::Registration registration([](core::TypeRegistry& r) {
    // The method is registered under the name the messages use; the base links the type to the
    // engine's components.
    core::ClassBuilder<Receiver>(r, "HostReceiver", "Test")
        .base<engine::Component>()
        .constructor<>()
        .method("RechargeResult", &Receiver::RechargeResult);
});

} // namespace

TEST(ScriptedHost, DeliversMessagesByFrameToTheNamedObject) {
    // The lines are out of order on purpose, with frame 3 before frame 1. The comment and the
    // blank line must be skipped, and the last message leaves out "arg".
    app::ScriptedHost script = app::ScriptedHost::parse(
        "# replayed host answers\n"
        "{\"frame\": 3, \"object\": \"AndroidCall\", \"method\": \"RechargeResult\", \"arg\": \"late\"}\n"
        "\n"
        "{\"frame\": 1, \"object\": \"AndroidCall\", \"method\": \"RechargeResult\", \"arg\": \"ok\"}\n"
        "{\"frame\": 2, \"object\": \"Nobody\", \"method\": \"RechargeResult\"}\n",
        "host.jsonl");
    engine::SceneObject* go = engine::SceneObject::New("AndroidCall");
    auto* receiver = go->AddComponent<Receiver>();
    // Frame 1 was never delivered by itself, so a call for frame 2 must also send what was due
    // earlier. The message for an object that does not exist must not stop the rest.
    script.deliver(2);
    EXPECT_EQ(receiver->got, (std::vector<std::string>{"ok"}));
    // Jumping to 5 still delivers frame 3, and "ok" must not come a second time.
    script.deliver(5);
    EXPECT_EQ(receiver->got, (std::vector<std::string>{"ok", "late"}));
    EXPECT_FALSE(app::ScriptedHost::send("AndroidCall", "NoSuchMethod", ""));
    engine::Engine::instance().reset();
}

TEST(ScriptedHost, BadLinesNameTheFileAndLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not json", "h.jsonl:1: not a JSON object"},
        {"\n{\"frame\": -1, \"object\": \"A\", \"method\": \"M\"}", "h.jsonl:2: \"frame\" must be a whole number >= 0"},
        {"{\"frame\": 1, \"method\": \"M\"}", "h.jsonl:1: a message needs \"frame\", \"object\" and \"method\""},
        {"{\"frame\": 1, \"object\": \"A\", \"method\": \"M\", \"x\": 1}", "h.jsonl:1: unknown field \"x\""},
    };
    for (const auto& [text, message] : cases) {
        try {
            app::ScriptedHost::parse(text, "h.jsonl");
            ADD_FAILURE() << "accepted " << text;
        } catch (const core::Error& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
}

TEST(ScriptedHost, LoadRefusesWhatItCannotRead) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "host_script_load";
    std::filesystem::create_directories(dir);
    // A folder gets an explanation of its own, because the path exists and a plain "cannot read"
    // would not say why.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir.string(), "cannot read the host message file " + dir.string() + " (it is a folder)"},
        {(dir / "missing.jsonl").string(), "cannot read the host message file " + (dir / "missing.jsonl").string()},
    };
    for (const auto& [path, message] : cases) {
        try {
            app::ScriptedHost::load(path);
            ADD_FAILURE() << "loaded " << path;
        } catch (const core::Error& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
    const std::string good = (dir / "host.jsonl").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is loaded.
    std::ofstream(good) << "{\"frame\": 1, \"object\": \"A\", \"method\": \"M\"}\n";
    EXPECT_EQ(app::ScriptedHost::load(good).messages().size(), 1u);
}
