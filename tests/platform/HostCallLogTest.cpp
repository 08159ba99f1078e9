/*
 * Fixes how HostCallLog writes a host call as one line, with secret values masked.
 */
#include <gtest/gtest.h>

#include "platform/HostCallLog.h"

using namespace hearth;
using platform::HostCallLog;

TEST(HostCallLog, ArgumentsAreWrittenButSecretsNever) {
    // A secret method shows only the length of its text, 18 for "purchase-token-xyz". In the JSON
    // given to "charge", just the values of secret members become ***, also inside nested objects,
    // and the rest stays readable. Text that is not JSON is written as it is, and quotes inside a
    // text are not escaped.
    const std::vector<std::tuple<std::string, core::Values, std::string>> cases = {
        {"login", {std::int32_t{5}}, "host call login(5)"},
        {"chooseHead", {std::int32_t{1}, "/d/HeadCache/"}, "host call chooseHead(1, \"/d/HeadCache/\")"},
        {"query", {}, "host call query()"},
        {"consume", {"purchase-token-xyz"}, "host call consume(<18 characters>)"},
        {"charge", {R"({"productId":"p","devPayload":"ok"})"}, R"(host call charge("{"productId":"p","devPayload":"ok"}"))"},
        {"charge", {R"({"productId":"p","receipt":"R","nested":{"apiKey":"K"}})"},
         R"(host call charge("{"productId":"p","receipt":"***","nested":{"apiKey":"***"}}"))"},
        {"setClipboardContent", {"{not json"}, "host call setClipboardContent(\"{not json\")"},
    };
    for (const auto& [method, args, line] : cases) EXPECT_EQ(HostCallLog::line(method, args), line);
    // Registering a method hides its arguments from then on: "id|key" is reduced to its 6
    // characters.
    HostCallLog::addSecretMethod("showAdvert");
    EXPECT_EQ(HostCallLog::line("showAdvert", {"id|key"}), "host call showAdvert(<6 characters>)");
}
