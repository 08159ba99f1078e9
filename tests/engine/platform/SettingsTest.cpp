/*
 * Exercises the settings store through its public calls: JSON text, environment variables and
 * single overrides go in, and typed reads, key lists and error messages come out. The store is
 * process-wide static state, so the fixture empties it around each test and removes the
 * environment variables the test set. Variables count once applyEnvironment() has run, so tests
 * set them first and then call it. Failures are checked by comparing the exact message of a
 * core::Error, obtained through errorOf().
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "PlatformTestSupport.h"
#include "core/Error.h"
#include "core/Log.h"
#include "engine/platform/Settings.h"

using namespace hearth;
using engine::Settings;

namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Settings::clear(); }
    void TearDown() override {
        for (const char* name : variables) ::unsetenv(name);
        Settings::clear();
    }
    // Hides the C function of the same name inside test bodies, hence the :: in the call. The list
    // keeps the pointer and not a copy, so name must stay valid until TearDown(); string literals
    // do.
    void setenv(const char* name, const char* value) {
        ::setenv(name, value, 1);
        variables.push_back(name);
    }
    std::vector<const char*> variables;
};

// Gives the message of the core::Error that f throws, or a marker that matches no expected
// message, so a missing error fails the comparison. An exception of another type passes through
// and fails the test.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const core::Error& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST_F(SettingsTest, SetBeatsEnvironmentBeatsFileWhateverTheOrder) {
    // --set first, then the environment, then the file: the layers still rank file < env < --set.
    Settings::set("advert_key", "from-set");
    setenv("HEARTH_ADVERT_KEY", "from-env");
    setenv("HEARTH_ADVERT_ID", "from-env");
    Settings::applyEnvironment();
    // advert_key is held by all three layers, advert_id by environment and file, store_key by the
    // file alone, so each read below shows which layer wins.
    Settings::load(R"({"advert_key": "from-file", "advert_id": "from-file", "store_key": "from-file"})");
    EXPECT_EQ(Settings::getString("advert_key"), "from-set");
    EXPECT_EQ(Settings::getString("advert_id"), "from-env");
    EXPECT_EQ(Settings::getString("store_key"), "from-file");
    EXPECT_EQ(Settings::getString("absent"), std::nullopt);
    EXPECT_EQ(Settings::getString("absent", "fallback"), "fallback");
    EXPECT_TRUE(Settings::has("advert_id"));
    EXPECT_FALSE(Settings::has("absent"));
    // The environment is a snapshot: a variable set later counts from the next applyEnvironment().
    setenv("HEARTH_STORE_KEY", "late");
    EXPECT_EQ(Settings::getString("store_key"), "from-file");
    Settings::applyEnvironment();
    EXPECT_EQ(Settings::getString("store_key"), "late");
}

TEST_F(SettingsTest, EnvironmentNamesUpperCaseTheKeyAndTurnDotsAndDashesToUnderscores) {
    // Dot and dash become the same character, so a variable's name can't be turned back into the
    // key it came from.
    EXPECT_EQ(Settings::environmentName("bundle.public-key"), "HEARTH_BUNDLE_PUBLIC_KEY");
    Settings::load(R"({"sdk.sandbox-mode": false})");
    setenv("HEARTH_SDK_SANDBOX_MODE", "yes");
    setenv("HEARTH_ONLY_ENV", "1");
    Settings::applyEnvironment();
    EXPECT_TRUE(Settings::getBool("sdk.sandbox-mode"));
    // A key known only from the environment is listed in the variable's form; one that overrides a file key
    // is not listed twice.
    std::vector<std::string> keys = Settings::keys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "only_env"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "sdk.sandbox-mode"), keys.end());
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "sdk_sandbox_mode"), keys.end());
}

TEST_F(SettingsTest, TypedReadsConvertOrNameTheKey) {
    Settings::load(R"({"i": 42, "neg": -7, "d": 2.5, "whole": 3.0, "b": true, "s": "text", "n": "17", "x": "4.25"})");
    Settings::setFromArgument("on=Yes");
    Settings::setFromArgument("off= 0 ");
    Settings::setFromArgument("url=ws://127.0.0.1:9000/a=b"); // only the first '=' splits
    EXPECT_EQ(Settings::getInt("i"), 42);
    EXPECT_EQ(Settings::getInt("neg"), -7);
    // 3.0 has no fraction and reads as 3, while 2.5 is refused below instead of being cut to 2.
    EXPECT_EQ(Settings::getInt("whole"), 3);
    EXPECT_EQ(Settings::getInt("n"), 17);
    EXPECT_EQ(Settings::getInt("absent", 9), 9);
    EXPECT_EQ(Settings::getDouble("d"), 2.5);
    EXPECT_EQ(Settings::getDouble("i"), 42.0);
    EXPECT_EQ(Settings::getDouble("x"), 4.25);
    EXPECT_TRUE(Settings::getBool("b"));
    EXPECT_TRUE(Settings::getBool("on"));
    // The fallback is the opposite of the stored value, so this passes only if " 0 " is really
    // parsed, spaces and all.
    EXPECT_FALSE(Settings::getBool("off", true));
    EXPECT_TRUE(Settings::getBool("absent", true));
    EXPECT_EQ(Settings::getString("i"), "42");
    EXPECT_EQ(Settings::getString("d"), "2.5");
    EXPECT_EQ(Settings::getString("b"), "true");
    EXPECT_EQ(Settings::getString("url"), "ws://127.0.0.1:9000/a=b");

    EXPECT_EQ(errorOf([] { Settings::getInt("d"); }), "setting 'd' is not an integer");
    EXPECT_EQ(errorOf([] { Settings::getInt("s"); }), "setting 's' is not an integer");
    EXPECT_EQ(errorOf([] { Settings::getDouble("s"); }), "setting 's' is not a number");
    EXPECT_EQ(errorOf([] { Settings::getBool("s"); }), "setting 's' is not a boolean");
    EXPECT_EQ(errorOf([] { Settings::setFromArgument("novalue"); }), "--set needs KEY=VALUE");
    EXPECT_EQ(errorOf([] { Settings::setFromArgument(" =v"); }), "--set needs a key before '='");
}

TEST_F(SettingsTest, BadFilesAreErrorsNamingTheFileAndNeverTheValues) {
    Settings::load(R"({"kept": "old"})");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"store_key\": \"s3cret\"\n  \"advert\": 1}", "game/settings.json: not valid JSON (line 2, column 10)"},
        {"", "game/settings.json: not valid JSON (line 1, column 1)"},
        {"{\"store_key\": \"s3cret\",}", "game/settings.json: not valid JSON (line 1, column 24)"},
        {"[\"s3cret\"]", "game/settings.json: settings must be one JSON object of key/value pairs"},
        {"{\"nested\": {\"s3cret\": 1}}", "game/settings.json: setting 'nested' must be a string, a number or a boolean"},
        {"{\"gone\": null}", "game/settings.json: setting 'gone' must be a string, a number or a boolean"},
    };
    for (const auto& [text, message] : cases) {
        const std::string got = errorOf([&] { Settings::load(text, "game/settings.json"); });
        EXPECT_EQ(got, message) << text;
        EXPECT_EQ(got.find("s3cret"), std::string::npos) << got;
    }
    // A failed load leaves the settings as they were.
    EXPECT_EQ(Settings::getString("kept"), "old");
    EXPECT_EQ(errorOf([] { Settings::loadFile("/nonexistent/settings.json"); }),
              "/nonexistent/settings.json: cannot read the settings file");
}

TEST_F(SettingsTest, NothingIsLogged) {
    int lines = 0;
    const int sink = core::Log::addSink([&](core::LogLevel, std::string_view) { ++lines; });
    setenv("HEARTH_STORE_KEY", "s3cret");
    Settings::applyEnvironment();
    Settings::load(R"({"advert_key": "s3cret"})");
    // A text value makes the getInt() below fail, so the silence is checked on error paths as well
    // as on successful ones.
    Settings::set("token", "s3cret");
    (void)Settings::getString("store_key");
    (void)errorOf([] { Settings::getInt("token"); });
    (void)errorOf([] { Settings::load("{bad s3cret"); });
    // The sink refers to the local counter, so it has to go before the test returns.
    core::Log::removeSink(sink);
    EXPECT_EQ(lines, 0);
}
