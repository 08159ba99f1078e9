// The automation bridge end to end: tests/app/automation/drive_widgets.py starts `hearth run --automation 0`
// on the widget game and drives it with the Python client (tap, read a text, drag, type, call, capture a
// picture, pause and step, wait); it prints one line per check. And the token rule on its own.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "app/automation/Automation.h"

using hearth::app::Automation;

TEST(Automation, TheClientDrivesTheWidgetGame) {
    const std::string command = std::string("/usr/bin/python3 ") + HEARTH_SOURCE_DIR + "/tests/app/automation/drive_widgets.py " +
                                HEARTH_BINARY_DIR + "/src/app/hearth " + HEARTH_SOURCE_DIR + " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), p)) out += buffer.data();
    const int status = ::pclose(p);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("ALL PASSED"), std::string::npos) << out;
}

TEST(Automation, TokensMatchOnlyWhenEqualInFull) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    const std::vector<std::pair<std::string, bool>> cases = {
        {token, true},
        {"", false},
        {token.substr(0, 31), false},
        {token + "0", false},
        {"1123456789abcdef0123456789abcdef", false},
        {"0123456789abcdef0123456789abcdee", false},
    };
    for (const auto& [given, same] : cases) EXPECT_EQ(Automation::sameToken(given, token), same) << given;
    // No token at all is never a match, even for an empty request.
    EXPECT_FALSE(Automation::sameToken("", ""));
    const std::string a = Automation::randomToken(), b = Automation::randomToken();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
}
