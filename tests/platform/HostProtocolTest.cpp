/*
 * Pins down the JSON lines exchanged with a host: hello and call lines going out, and message,
 * result and error lines coming in. Outgoing lines are compared as whole texts, so member order
 * and the absence of spaces count. read() turns an incoming line into one of three kinds and fills
 * the fields that belong to it. A line it cannot accept raises core::Error with a text that says
 * what is wrong.
 */
#include <gtest/gtest.h>

#include "core/Error.h"
#include "platform/HostProtocol.h"

using namespace hearth;
using platform::HostProtocol;
using Result = engine::HostActivity::Result;

TEST(HostProtocol, CallAndHelloLinesHaveTheirMembersInOrder) {
    EXPECT_EQ(HostProtocol::hello("demo"), R"({"type":"hello","protocol":1,"game":"demo"})");
    EXPECT_EQ(HostProtocol::call(7, "chooseHead", {std::int32_t{3}, "/d/HeadCache/"}, Result::None),
              R"({"type":"call","id":7,"method":"chooseHead","args":[3,"/d/HeadCache/"],"result":"none"})");
    EXPECT_EQ(HostProtocol::call(8, "getClipboardContent", {}, Result::Text),
              R"({"type":"call","id":8,"method":"getClipboardContent","args":[],"result":"text"})");
    // The expected text is a raw literal, so its \n is a backslash and a letter: the line break in
    // the argument is escaped.
    EXPECT_EQ(HostProtocol::call(9, "setClipboardContent", {"a\"b\n"}, Result::Flag),
              R"({"type":"call","id":9,"method":"setClipboardContent","args":["a\"b\n"],"result":"flag"})");
    // Bytes that are not UTF-8 still make one valid line.
    const std::string line = HostProtocol::call(10, "charge", {std::string("\xff\xfe")}, Result::None);
    // A real line break would split the call in two for a host that reads line by line.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_NO_THROW(HostProtocol::read(R"({"type":"result","id":1,"value":null})"));
    // A fractional number has no form in a call line, so it is refused rather than rounded.
    EXPECT_THROW(HostProtocol::call(11, "login", {2.5}, Result::None), core::Error);
}

TEST(HostProtocol, ReadsTheThreeHostForms) {
    // The argument is itself JSON, but travels as a text: reading removes one level of escaping
    // and does not parse what is inside.
    auto m = HostProtocol::read(R"({"type":"message","object":"AndroidCall","method":"PayResult","arg":"{\"code\":0}"})");
    EXPECT_EQ(m.kind, HostProtocol::Incoming::Message);
    EXPECT_EQ(m.message.object, "AndroidCall");
    EXPECT_EQ(m.message.method, "PayResult");
    EXPECT_EQ(m.message.arg, "{\"code\":0}");
    // A message may leave out "arg", which then reads as empty; "object" and "method" are
    // required.
    EXPECT_EQ(HostProtocol::read(R"({"type":"message","object":"A","method":"Call"})").message.arg, "");

    // Here "id" comes before "type", so the order of members does not matter when reading.
    auto r = HostProtocol::read(R"({"id":4,"type":"result","value":"text"})");
    EXPECT_EQ(r.kind, HostProtocol::Incoming::Answer);
    EXPECT_EQ(r.id, 4);
    EXPECT_EQ(r.value, core::Value("text"));
    EXPECT_EQ(HostProtocol::read(R"({"type":"result","id":5,"value":true})").value, core::Value(true));
    // A null value is a valid answer and reads as nil, whereas a result without "value" is an
    // error.
    EXPECT_TRUE(HostProtocol::read(R"({"type":"result","id":6,"value":null})").value.isNil());

    auto e = HostProtocol::read(R"({"type":"error","id":9,"message":"no method fly"})");
    EXPECT_EQ(e.kind, HostProtocol::Incoming::Failure);
    EXPECT_EQ(e.id, 9);
    EXPECT_EQ(e.error, "no method fly");
}

TEST(HostProtocol, BadLinesSayWhatIsWrong) {
    // A missing member, one of the wrong type and an empty one each get their own message. Nothing
    // is converted: the id "1" is refused because it is a text.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"type\":\"message\",", "not JSON"},
        {"[1,2]", "not a JSON object"},
        {R"({"object":"A","method":"M"})", R"("type" must be "message", "result" or "error")"},
        {R"({"type":"message","method":"M"})", R"(a message needs "object")"},
        {R"({"type":"message","object":5,"method":"M"})", R"("object" of a message must be a text)"},
        {R"({"type":"message","object":"A","method":"M","arg":3})", R"("arg" of a message must be a text)"},
        {R"({"type":"message","object":"","method":"M"})", R"(a message needs a non-empty "object" and "method")"},
        {R"({"type":"result","value":null})", R"(a result needs "id")"},
        {R"({"type":"result","id":"1","value":null})", R"("id" of a result must be a whole number)"},
        {R"({"type":"result","id":1})", R"(a result needs "value")"},
        {R"({"type":"error","id":1})", R"(an error needs "message")"},
    };
    for (const auto& [line, message] : cases) {
        try {
            HostProtocol::read(line);
            // Reached only when read() accepts the line; without it a bad line that was let
            // through would pass unnoticed.
            ADD_FAILURE() << "read " << line;
        } catch (const core::Error& err) {
            EXPECT_EQ(std::string(err.what()), message) << line;
        }
    }
}
