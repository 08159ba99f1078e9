// Scripts reach the state only through the file reader: require, dofile, loadfile and LuaState::doFile.
#include "BridgeTestSupport.h"
#include "core/Error.h"

using namespace hearth;
using core::Value;

namespace {

using Loader = bt::BridgeFixture;

// The module counts its own runs in the global M_loads, so if the chunk ran a second time, loads
// would be 2. Both calls giving 1 shows that require kept the first table.
TEST_F(Loader, RequireAsksTheReaderWithDotsAsSlashes) {
    files["game/util"] = "local M = { loads = (M_loads or 0) + 1 }; M_loads = M.loads; return M";
    EXPECT_EQ(eval("require('game.util').loads").asNumber(), 1);
    EXPECT_EQ(eval("require('game.util').loads").asNumber(), 1); // cached by require
    EXPECT_EQ(asked["game/util"], 1);
    // The dotted name must never reach the reader: the dots are turned into slashes before it is
    // asked.
    EXPECT_EQ(asked.count("game.util"), 0u);
}

TEST_F(Loader, RequireReportsAMissAndCompileErrors) {
    // Nothing is stored in files under this name, so the message has to carry both the name as the
    // script wrote it and the slashed one that was looked up.
    const std::string miss = errorOf("require 'nope.mod'");
    EXPECT_NE(miss.find("module 'nope.mod' not found"), std::string::npos) << miss;
    EXPECT_NE(miss.find("no file 'nope/mod'"), std::string::npos) << miss;
    // The reader does find this text, but the table constructor is never closed, so loading fails
    // at compile time and must not be reported as a missing module.
    files["broken"] = "return {";
    const std::string broken = errorOf("require 'broken'");
    EXPECT_NE(broken.find("error loading module 'broken'"), std::string::npos) << broken;
}

TEST_F(Loader, DoFileRunsThroughTheReaderWithTheFileAsChunkName) {
    files["Main.lua"] = "answer = 42\nreturn 'main', answer";
    EXPECT_EQ(lua.doFile("Main.lua"), (core::Values{Value("main"), Value(42.0)}));
    files["Bad.lua"] = "\nerror('bad file')";
    try {
        lua.doFile("Bad.lua");
        FAIL();
    } catch (const core::Error& e) {
        // rfind with position 0 matches only at the start, so the message may go on after the
        // prefix.
        EXPECT_EQ(std::string(e.what()).rfind("Bad.lua:2: bad file", 0), 0u) << e.what();
    }
    try {
        lua.doFile("Missing.lua");
        FAIL();
    } catch (const core::Error& e) {
        EXPECT_STREQ(e.what(), "cannot open Missing.lua: No such file or directory");
    }
    // The script-side dofile and loadfile take the same road.
    files["part"] = "return ...";
    // dofile passes the chunk no arguments, so its `...` is empty and the result reads as nil.
    EXPECT_EQ(eval("dofile('part')").isNil(), true);
    EXPECT_EQ(asked["part"], 1);
    EXPECT_NE(errorOf("dofile('gone')").find("cannot open gone: No such file or directory"), std::string::npos);
    // loadfile does not raise on a miss: it returns nil and the message, and select(2, ...) picks
    // the message.
    EXPECT_EQ(eval("select(2, loadfile('gone'))").asText(), "cannot open gone: No such file or directory");
}

TEST_F(Loader, AReaderThatThrowsFailsTheLoadNotTheState) {
    // This replaces the fixture's reader. Its exception has to surface as an ordinary script error
    // from require, and as core::Error from doFile.
    lua.setFileReader([](const std::string&) -> std::optional<std::string> { throw core::Error("bundle unreadable"); });
    EXPECT_NE(errorOf("require 'x'").find("bundle unreadable"), std::string::npos);
    EXPECT_THROW(lua.doFile("x"), core::Error);
}

TEST_F(Loader, NativeModulesNeedNoFile) {
    const core::Values r = run(R"(
        return type(require 'cjson'), type(require 'cjson.safe'), type(require 'socket.core'),
               type(require 'mime.core'), type(require 'lpeg'), type(require 'pb'), type(require 'struct')
    )");
    for (const Value& v : r) EXPECT_EQ(v.asText(), "table");
    // The names are in slashed form because that is how the reader would have been asked for them.
    for (const char* name : {"cjson", "cjson/safe", "socket/core", "mime/core", "lpeg", "pb", "struct"})
        EXPECT_EQ(asked.count(name), 0u) << name;
    // Globals made by the openers.
    EXPECT_TRUE(eval("pb ~= nil and struct ~= nil and lpeg ~= nil and socket ~= nil").asBool());
}

TEST_F(Loader, StartupScriptsAreEmbeddedUnderTheirReaderNames) {
    const auto& scripts = bridge::startupScripts();
    for (const char* name : {"bridge/start", "bridge/beat", "bridge/vector3", "bridge/quaternion", "bridge/color"}) {
        // ASSERT ends the test on a missing name, before at() below would throw for it.
        ASSERT_EQ(scripts.count(name), 1u) << name;
        EXPECT_FALSE(scripts.at(name).empty());
    }
    // This test runs no script itself, so the one request comes from setting up the fixture's
    // state.
    EXPECT_EQ(asked[bridge::LuaState::kStartScript], 1);
}

} // namespace
