/*
 * Follows logins, shares and app resumes from FacebookManager through the desktop social SDK and
 * back to the script side. make() installs a fresh SDK, builds a scene object with AndroidCall and
 * FacebookManager on it, and pumps once so that initialisation is already answered. A login result
 * travels as JSON text in a "MainCall", which the script recorder keeps in calls, while its log
 * holds the lines written for scripts. LogRecorder captures the engine's log separately. Tests
 * that build several managers reset the engine between them.
 */
#include <gtest/gtest.h>

#include "../res/HttpPeerTestSupport.h"
#include "PlatformPeerTestSupport.h"
#include "PlatformScriptCallsTestSupport.h"
#include "engine/object/Engine.h"
#include "engine/scene/SceneObject.h"
#include "platform/AndroidCall.h"
#include "platform/DesktopSocialSdk.h"
#include "platform/FacebookManager.h"

using namespace hearth;
using hearth::testing::http::LogRecorder;
using hearth::testing::http::runFramesUntil;
using hearth::testing::platform::PlatformPeer;
using hearth::testing::platform::ScriptCallRecorder;
using platform::AndroidCall;
using platform::DesktopSocialSdk;
using platform::DesktopSocialSettings;
using platform::FacebookManager;
using platform::SocialSdk;

// Whole texts are compared, so a changed member order or an added space fails. A missing message
// becomes JSON null, which scripts can tell from an empty text, and quotes inside a message are
// escaped.
TEST(FacebookLoginResultTest, TheThreeFormsAreCompactWithTheirMembersInOrder) {
    EXPECT_EQ(FacebookManager::successResult("1029", "Ada", "http://x/a.png"),
              R"({"code":0,"loginType":5,"id":"1029","nickname":"Ada","avatar":"http://x/a.png"})");
    EXPECT_EQ(FacebookManager::errorResult(std::string("bad \"token\"")), R"({"code":1,"loginType":5,"msg":"bad \"token\""})");
    EXPECT_EQ(FacebookManager::errorResult(std::nullopt), R"({"code":1,"loginType":5,"msg":null})");
    EXPECT_EQ(FacebookManager::cancelledResult(), R"({"code":-1,"loginType":5})");
}

TEST(FacebookLoginResultTest, AProfileTakesEachMemberAsTextAndAbsentOrNullAsEmpty) {
    struct Case {
        std::string answer;
        std::string id, nickname, avatar;
    };
    // A numeric id 7 is read as the text "7". A null name, null picture data, a picture that is
    // plain text and even an array as the whole answer leave the affected members empty instead of
    // failing. Only text that is not JSON, checked after the loop, yields no profile at all.
    for (const Case& c : std::vector<Case>{
             {R"({"id":"7","first_name":"Ada","gender":"f","picture":{"data":{"url":"http://p"}}})", "7", "Ada", "http://p"},
             {R"({"id":"7","first_name":"Ada"})", "7", "Ada", ""},
             {R"({"id":7,"first_name":null,"picture":{"data":null}})", "7", "", ""},
             {R"({"picture":"flat"})", "", "", ""},
             {R"([1,2])", "", "", ""},
         }) {
        const auto p = FacebookManager::readProfile(c.answer);
        ASSERT_TRUE(p) << c.answer;
        EXPECT_EQ(p->id, c.id) << c.answer;
        EXPECT_EQ(p->nickname, c.nickname) << c.answer;
        EXPECT_EQ(p->avatar, c.avatar) << c.answer;
    }
    EXPECT_FALSE(FacebookManager::readProfile("<html>"));
}

namespace {

struct FacebookManagerTest : ::testing::Test {
    ScriptCallRecorder scripts;
    // Not owned: make() passes ownership to SocialSdk::install and points this at the newest SDK,
    // so it must not be used once another has been installed.
    DesktopSocialSdk* sdk = nullptr;

    void TearDown() override {
        // The scene objects go first, while the SDK that FacebookManager calls is still installed.
        engine::Engine::instance().reset();
        SocialSdk::install(nullptr);
    }
    FacebookManager* make(DesktopSocialSettings settings) {
        auto owned = std::make_unique<DesktopSocialSdk>(std::move(settings));
        // The pointer is taken before the move, which leaves owned empty.
        sdk = owned.get();
        SocialSdk::install(std::move(owned));
        // Both components sit on one scene object, and FacebookManager's androidCall() is expected
        // to be the AndroidCall found there.
        engine::SceneObject* o = engine::SceneObject::New("AndroidCall");
        o->AddComponent<AndroidCall>();
        auto* m = o->AddComponent<FacebookManager>();
        sdk->pump(); // the initialisation's answer
        return m;
    }
    static DesktopSocialSettings settings(const std::string& login, const std::string& graphUrl = "") {
        DesktopSocialSettings s;
        s.appId = "812345678901234";
        s.login = login;
        s.graphUrl = graphUrl;
        return s;
    }
    // The JSON texts that reached "MainCall" as "LoginResult".
    std::vector<std::string> results() const {
        std::vector<std::string> out;
        // The argument count is tested before args[0] and args[1] are read, so a "MainCall" of
        // another shape is passed over.
        for (const auto& c : scripts.calls)
            if (c.function == "MainCall" && c.args.size() == 2 && c.args[0].asText() == "LoginResult")
                out.push_back(c.args[1].asText());
        return out;
    }
    bool logged(const std::string& line) const {
        return std::find(scripts.log.begin(), scripts.log.end(), line) != scripts.log.end();
    }
};

} // namespace

TEST_F(FacebookManagerTest, LoginOutcomesReachScriptsThroughAndroidCall) {
    PlatformPeer peer;
    struct Case {
        std::string login;
        std::string graph;
        std::vector<std::string> results;
        std::vector<std::string> lines;
    };
    // Here results is the complete list expected, while lines names only log lines that must be
    // among those written, so an empty list checks none. "nouser" gives a null message and a log
    // line ending right after "received error=". "/notjson/" sends no result to scripts at all;
    // the raw answer is logged instead.
    const std::vector<Case> cases = {
        {"success", "/full/",
         {R"({"code":0,"loginType":5,"id":"1029","nickname":"Ada","avatar":"http://127.0.0.1/ada.png"})"},
         {"facebook login", "facebook login callback", "facebook userId:1029"}},
        {"success", "/nopicture/", {R"({"code":0,"loginType":5,"id":"1029","nickname":"Ada","avatar":""})"},
         {R"({"id": "1029", "first_name": "Ada"})"}},
        {"success", "/nullname/", {R"({"code":0,"loginType":5,"id":"1029","nickname":"","avatar":""})"}, {}},
        {"success", "/error/", {R"({"code":1,"loginType":5,"msg":"Invalid OAuth access token."})"},
         {"received error=Invalid OAuth access token."}},
        {"cancel", "", {R"({"code":-1,"loginType":5})"}, {"facebook login callback", "User cancelled login"}},
        {"nouser", "", {R"({"code":1,"loginType":5,"msg":null})"}, {"received error="}},
        {"error", "", {R"({"code":1,"loginType":5,"msg":"sandbox login refused"})"}, {"received error=sandbox login refused"}},
        {"success", "/notjson/", {}, {"<html>not json</html>"}},
    };
    for (const Case& c : cases) {
        LogRecorder engineLog;
        // The cases without a graph path keep an empty graph address: their logins end before a
        // profile is requested, so a missing address never shows in their results.
        FacebookManager* m = make(settings(c.login, c.graph.empty() ? "" : peer.url(c.graph)));
        m->Login();
        EXPECT_EQ(sdk->lastPermissions(), (std::vector<std::string>{"gaming_user_picture", "email"}));
        // The chain ends with a result, or (a graph answer that is not JSON) with an error line only.
        ASSERT_TRUE(runFramesUntil([&] {
            sdk->pump();
            return !results().empty() || engineLog.contains("the graph answer is not JSON");
        })) << c.login << " " << c.graph;
        // A second result sent by mistake would surface during these extra pumps and make the list
        // comparison below fail.
        for (int i = 0; i < 5; ++i) sdk->pump(); // nothing more comes
        EXPECT_EQ(results(), c.results) << c.login << " " << c.graph;
        for (const std::string& line : c.lines) EXPECT_TRUE(logged(line)) << c.graph << ": " << line;
        // The access token goes out with graph requests, but it must appear neither in the script
        // log nor in the engine log.
        for (const std::string& line : scripts.log) EXPECT_EQ(line.find("sandbox-access-token"), std::string::npos) << line;
        for (const auto& line : engineLog.lines()) EXPECT_EQ(line.text.find("sandbox-access-token"), std::string::npos);
        // results() reads scripts.calls, so an entry left here would end the next case's wait at
        // once and be compared with the wrong expectation.
        scripts.calls.clear();
        scripts.log.clear();
        engine::Engine::instance().reset();
    }
}

TEST_F(FacebookManagerTest, StartUpResumeAndLogout) {
    DesktopSocialSettings noAppId = settings("success");
    // With an empty app id, initialisation is answered but does not succeed, so start-up logs the
    // failure and activates nothing.
    noAppId.appId = "";
    FacebookManager* m = make(noAppId);
    EXPECT_EQ(FacebookManager::instance(), m);
    EXPECT_EQ(m->androidCall(), m->sceneObject().GetComponent<AndroidCall>());
    EXPECT_TRUE(logged("Failed to Initialize the Facebook SDK"));
    EXPECT_EQ(sdk->activations(), 0);
    m->OnApplicationPause(false);
    // The first init call came from start-up inside make(), the second from the resume.
    EXPECT_EQ(sdk->initCalls(), 2) << "resumed, not initialised: initialised again";
    engine::Engine::instance().reset();

    // make() installs a new SDK, so its counters start from zero: one init call and one activation
    // from start-up.
    m = make(settings("success"));
    EXPECT_EQ(sdk->activations(), 1) << "initialised: the app is activated";
    m->OnApplicationPause(true);
    EXPECT_EQ(sdk->activations(), 1) << "pausing does nothing";
    m->OnApplicationPause(false);
    EXPECT_EQ(sdk->activations(), 2) << "resumed, not logged in: activated";
    m->Login();
    // One pump is enough for the login itself. No graph address is set, but isLoggedIn() does not
    // depend on the profile.
    sdk->pump();
    ASSERT_TRUE(sdk->isLoggedIn());
    m->OnApplicationPause(false);
    EXPECT_EQ(sdk->activations(), 2) << "resumed while logged in: neither activated nor initialised";
    EXPECT_EQ(sdk->initCalls(), 1);
    m->Logout();
    EXPECT_FALSE(sdk->isLoggedIn());
    EXPECT_TRUE(logged("facebook logout"));
}

TEST_F(FacebookManagerTest, ShareOnlyWritesLogLines) {
    struct Case {
        std::string share;
        std::string utilityLine; // empty: none
        bool engineSuccess;
    };
    // A share with a post id, a cancelled one and a refused one each write one line to the script
    // log; cancelling leaves the text after "ShareLink Error:" empty. A share that succeeds
    // without an id writes nothing there and reports success in the engine log only.
    for (const Case& c : std::vector<Case>{{"posted", "ShareLink PostId:1029_5501", false},
                                           {"noid", "", true},
                                           {"cancel", "ShareLink Error:", false},
                                           {"error", "ShareLink Error:sandbox share refused", false}}) {
        LogRecorder engineLog;
        DesktopSocialSettings s = settings("success");
        s.share = c.share;
        FacebookManager* m = make(s);
        // Start-up has already written lines, and the checks below compare the whole log.
        scripts.log.clear();
        m->Share("https://example.org/invite");
        EXPECT_TRUE(scripts.log.empty()) << "the answer comes later";
        sdk->pump();
        EXPECT_EQ(sdk->lastSharedUrl(), "https://example.org/invite");
        EXPECT_EQ(scripts.log, c.utilityLine.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.utilityLine}) << c.share;
        EXPECT_EQ(engineLog.contains("ShareLink Success!"), c.engineSuccess) << c.share;
        EXPECT_TRUE(scripts.calls.empty()) << "scripts learn nothing of a share";
        engine::Engine::instance().reset();
    }
}
