/*
 * Takes DesktopSocialSdk through initialisation, login and graph requests, with a local HTTP peer
 * answering for the graph. The SDK queues its answers and runs them from pump(), so logIn() pumps
 * once after init and once after the login before it reads the result. graph() pumps frame after
 * frame instead, because an HTTP answer takes an unknown number of frames. The peer keeps a list
 * of the requests it saw, which shows what was really sent.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../res/HttpPeerTestSupport.h"
#include "PlatformPeerTestSupport.h"
#include "platform/DesktopSocialSdk.h"

using namespace hearth;
using hearth::testing::http::runFramesUntil;
using hearth::testing::platform::PlatformPeer;
using platform::DesktopSocialSdk;
using platform::DesktopSocialSettings;
using platform::SocialGraphAnswer;
using platform::SocialLoginAnswer;

namespace {

DesktopSocialSettings settingsFor(const std::string& graphUrl, const std::string& login = "success") {
    DesktopSocialSettings s;
    s.appId = "812345678901234";
    s.graphUrl = graphUrl;
    s.login = login;
    return s;
}

// Initialises and logs in; the answer of the login.
SocialLoginAnswer logIn(DesktopSocialSdk& sdk) {
    bool inited = false, answered = false;
    SocialLoginAnswer answer;
    sdk.init([&] { inited = true; });
    EXPECT_FALSE(inited) << "answers never run inside the call";
    sdk.pump();
    EXPECT_TRUE(inited);
    // The callback writes to locals of this function by reference, so it has to run in the pump
    // below, before the function returns.
    sdk.logInWithReadPermissions({"email"}, [&](const SocialLoginAnswer& a) {
        answer = a;
        answered = true;
    });
    sdk.pump();
    EXPECT_TRUE(answered);
    return answer;
}

SocialGraphAnswer graph(DesktopSocialSdk& sdk, const std::string& path) {
    bool done = false;
    SocialGraphAnswer answer;
    sdk.graphRequest(path, "GET", [&](const SocialGraphAnswer& a) {
        answer = a;
        done = true;
    });
    // EXPECT_TRUE rather than ASSERT_TRUE, since the fatal form cannot be used in a function that
    // returns a value. After a timeout the caller gets an empty answer.
    EXPECT_TRUE(runFramesUntil([&] {
        sdk.pump();
        return done;
    }));
    return answer;
}

} // namespace

TEST(DesktopSocialSdkTest, TheGraphIsAskedWithTheTokenAsABearerHeaderOnly) {
    PlatformPeer peer;
    DesktopSocialSdk sdk(settingsFor(peer.url("/full/")));
    EXPECT_EQ(logIn(sdk).error, "");
    ASSERT_TRUE(sdk.isLoggedIn());
    EXPECT_EQ(sdk.userId(), "1029");
    const SocialGraphAnswer a = graph(sdk, "me?fields=id,first_name,gender,picture");
    EXPECT_EQ(a.error, "");
    EXPECT_EQ(nlohmann::json::parse(a.text)["first_name"], "Ada");

    // The path is appended to the base address ending in /full/, so ".." climbs out of it to the
    // peer's own list of requests. Reading the list adds no entry to it, and neither did the
    // login, hence exactly one.
    SocialGraphAnswer requests = graph(sdk, "../graph-requests");
    const auto seen = nlohmann::json::parse(requests.text);
    ASSERT_EQ(seen.size(), 1u);
    // Comparing the whole path and query shows that the token was not added to the address.
    EXPECT_EQ(seen[0]["path"], "/full/me?fields=id,first_name,gender,picture");
    EXPECT_EQ(seen[0]["token"], "sandbox-access-token");
}

TEST(DesktopSocialSdkTest, GraphFailuresCarryTheGraphsOwnMessageOrSayHowTheyFailed) {
    PlatformPeer peer;
    struct Case {
        std::string graphUrl;
        std::string error;
    };
    for (const Case& c : std::vector<Case>{
             {peer.url("/error/"), "Invalid OAuth access token."},
             {peer.url("/elsewhere/"), "unknown graph answer"},
             {"", "graph request: no graph address (setting social_graph_url)"},
             {"http://127.0.0.1:" + std::to_string(hearth::testing::http::closedPort()) + "/", "graph request Error"},
         }) {
        DesktopSocialSdk sdk(settingsFor(c.graphUrl));
        logIn(sdk);
        const SocialGraphAnswer a = graph(sdk, "me?fields=id");
        // Only the start of the error is compared, so the closed port may add its own detail after
        // "graph request Error".
        EXPECT_EQ(a.error.substr(0, c.error.size()), c.error) << c.graphUrl << ": " << a.error;
    }
}

TEST(DesktopSocialSdkTest, LoginOutcomesComeFromTheSettings) {
    struct Case {
        std::string login;
        std::string appId;
        bool cancelled;
        std::string error;
        bool loggedIn;
    };
    // "nouser" ends with neither an error nor a cancellation and still nobody is logged in, so
    // callers have to ask isLoggedIn() too. With an empty app id the init callback runs all the
    // same, but the SDK stays uninitialised and refuses the login.
    for (const Case& c : std::vector<Case>{{"success", "8123", false, "", true},
                                           {"cancel", "8123", true, "", false},
                                           {"error", "8123", false, "sandbox login refused", false},
                                           {"nouser", "8123", false, "", false},
                                           {"success", "", false, "the SDK is not initialised", false}}) {
        DesktopSocialSettings s = settingsFor("");
        s.login = c.login;
        s.appId = c.appId;
        DesktopSocialSdk sdk(s);
        const SocialLoginAnswer a = logIn(sdk);
        EXPECT_EQ(a.cancelled, c.cancelled) << c.login;
        EXPECT_EQ(a.error, c.error) << c.login;
        EXPECT_EQ(sdk.isLoggedIn(), c.loggedIn) << c.login;
        EXPECT_EQ(sdk.isInitialized(), !c.appId.empty());
    }
}

TEST(DesktopSocialSdkTest, EachLoginTakesTheNextWordAndTheLastRepeats) {
    DesktopSocialSettings s = settingsFor("");
    // Four logins follow: the first takes "cancel", the loop takes "nouser", "success" and then
    // "success" again, which gives false, true, true.
    s.login = "cancel|nouser|success";
    DesktopSocialSdk sdk(s);
    EXPECT_TRUE(logIn(sdk).cancelled);
    std::vector<bool> loggedIn;
    for (int i = 0; i < 3; ++i) {
        bool done = false;
        sdk.logInWithReadPermissions({}, [&](const SocialLoginAnswer&) { done = true; });
        sdk.pump();
        EXPECT_TRUE(done);
        loggedIn.push_back(sdk.isLoggedIn());
        // Logging out here makes the next isLoggedIn() speak for the next login alone; otherwise
        // the last true could be left over from the one before.
        sdk.logOut();
    }
    EXPECT_EQ(loggedIn, (std::vector<bool>{false, true, true}));
}
