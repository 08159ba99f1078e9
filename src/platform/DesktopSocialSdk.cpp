/*
 * Imitates a social SDK with answers chosen by settings. Initialising, logging in and sharing each
 * queue a closure in due_, and pump runs the queue, so callers are answered later and never from
 * inside their own call. A successful login fills the token and user id, which graph requests then
 * use and logOut clears. Graph requests are the exception: they go out through the HTTP transport,
 * whose callback delivers the answer without passing through due_.
 */
#include "platform/DesktopSocialSdk.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/Error.h"
#include "engine/platform/Settings.h"
#include "res/http/HttpTransport.h"

namespace hearth::platform {

// "cancel|success" gives "cancel" and "success". The last word is cut with an oversized length,
// which substr trims to the end of the text. The result has at least one word, even for an empty
// text, and logInWithReadPermissions relies on that.
std::vector<std::string> DesktopSocialSettings::loginWords(const std::string& login) {
    std::vector<std::string> words;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = login.find('|', start);
        words.push_back(login.substr(start, bar - start));
        if (bar == std::string::npos) return words;
        start = bar + 1;
    }
}

// The sandbox keys fall back to the defaults of the struct. The address and app id fall back to
// empty, which the SDK reads as "no graph requests" and "stays uninitialised".
DesktopSocialSettings DesktopSocialSettings::fromSettings() {
    using engine::Settings;
    DesktopSocialSettings s;
    s.appId = Settings::getString("social_app_id", "");
    s.graphUrl = Settings::getString("social_graph_url", "");
    s.login = Settings::getString("social_sandbox_login", s.login);
    s.loginError = Settings::getString("social_sandbox_login_error", s.loginError);
    s.userId = Settings::getString("social_sandbox_user_id", s.userId);
    s.token = Settings::getString("social_sandbox_token", s.token);
    s.share = Settings::getString("social_sandbox_share", s.share);
    s.postId = Settings::getString("social_sandbox_post_id", s.postId);
    s.shareError = Settings::getString("social_sandbox_share_error", s.shareError);
    // Each word is checked up front, so a typo in a later word raises here instead of surfacing at
    // the second or third login. An empty word, as in "success|", is refused too.
    for (const std::string& word : loginWords(s.login))
        if (word != "success" && word != "cancel" && word != "error" && word != "nouser")
            throw core::Error("social_sandbox_login: \"" + word + "\" is none of success, cancel, error, nouser");
    if (s.share != "posted" && s.share != "noid" && s.share != "cancel" && s.share != "error")
        throw core::Error("social_sandbox_share: \"" + s.share + "\" is none of posted, noid, cancel, error");
    return s;
}

// isInitialized turns true only when pump runs this entry, just before `done` is called, so the
// callback already sees the new state.
void DesktopSocialSdk::init(std::function<void()> done) {
    ++initCalls_;
    due_.push_back([this, done = std::move(done)] {
        initialized_ = !settings_.appId.empty();
        if (done) done();
    });
}

void DesktopSocialSdk::logInWithReadPermissions(const std::vector<std::string>& permissions,
                                                std::function<void(const SocialLoginAnswer&)> done) {
    permissions_ = permissions;
    const std::vector<std::string> words = DesktopSocialSettings::loginWords(settings_.login);
    // Logins walk through the words and then stay on the last one. With "cancel|success" the first
    // login is cancelled, and the second, third and later ones succeed.
    const std::string outcome = words[std::min(logins_, words.size() - 1)];
    ++logins_;
    due_.push_back([this, outcome, done = std::move(done)] {
        SocialLoginAnswer answer;
        // Checked when the answer runs, not when the login was asked for. The queue keeps its
        // order, so a login requested right after init in the same frame finds the SDK
        // initialised. A refused login has still used up its word.
        if (!initialized_) {
            answer.error = "the SDK is not initialised";
        } else if (outcome == "success") {
            token_ = settings_.token;
            userId_ = settings_.userId;
        } else if (outcome == "cancel") {
            answer.cancelled = true;
        } else if (outcome == "error") {
            answer.error = settings_.loginError;
        }
        if (done) done(answer);
    });
}

// Requests refused before sending are answered through due_, so they arrive with a pump. A sent
// request is outside the queue, and idle() can be true while it is still under way.
void DesktopSocialSdk::graphRequest(const std::string& path, const std::string& method,
                                    std::function<void(const SocialGraphAnswer&)> done) {
    // Takes `done` out of the enclosing call by moving it, so it can be used once. That is why
    // each use of it returns straight away.
    auto fail = [this, &done](std::string why) {
        due_.push_back([done = std::move(done), why = std::move(why)] {
            if (done) done(SocialGraphAnswer{"", why});
        });
    };
    if (method != "GET") return fail("graph request: only GET is offered, not " + method);
    if (settings_.graphUrl.empty()) return fail("graph request: no graph address (setting social_graph_url)");
    res::HttpRequest request;
    request.url = settings_.graphUrl + path;
    try {
        res::HttpTransport::checkUrl(request.url);
    } catch (const std::exception& e) {
        return fail(std::string("graph request: ") + e.what());
    }
    // The token is read at this moment: a logOut afterwards does not change a request already
    // sent.
    if (!token_.empty()) request.headers.push_back("Authorization: Bearer " + token_);
    // The callback does not capture this object, so it needs nothing from the SDK when the answer
    // arrives.
    res::HttpTransport::current().send(std::move(request), [done = std::move(done)](res::HttpResponse& r) {
        SocialGraphAnswer answer;
        answer.text = r.body;
        if (!r.finished()) {
            answer.error = std::string("graph request ") + res::httpStateName(r.state) + ": " + r.error;
        } else if (r.status < 200 || r.status > 299) {
            // Parsed without exceptions, so an error page that is not JSON gives a discarded
            // value, fails the is_object test and leads to the text "graph request: status 404"
            // for a 404. The body stays available in answer.text.
            const auto body = nlohmann::json::parse(r.body, nullptr, false);
            const nlohmann::json* message = nullptr;
            if (body.is_object() && body.contains("error") && body["error"].is_object() &&
                body["error"].contains("message") && body["error"]["message"].is_string())
                message = &body["error"]["message"];
            answer.error = message ? message->get<std::string>() : "graph request: status " + std::to_string(r.status);
        }
        if (done) done(answer);
    });
}

void DesktopSocialSdk::logOut() {
    token_.clear();
    userId_.clear();
}

// The title, description and picture are ignored; just the address is kept. For "noid" no branch
// applies, so the answer has neither post id, cancellation nor error.
void DesktopSocialSdk::shareLink(const std::string& url, const std::string&, const std::string&, const std::string&,
                                 std::function<void(const SocialShareAnswer&)> done) {
    sharedUrl_ = url;
    due_.push_back([this, done = std::move(done)] {
        SocialShareAnswer answer;
        if (settings_.share == "posted") answer.postId = settings_.postId;
        else if (settings_.share == "cancel") answer.cancelled = true;
        else if (settings_.share == "error") answer.error = settings_.shareError;
        if (done) done(answer);
    });
}

void DesktopSocialSdk::pump() {
    // Answers queued by these answers run in a later frame.
    std::deque<std::function<void()>> now;
    // The queue is emptied into a local one first. Answers may add to due_ while they run, which
    // would disturb a loop over due_ itself and could keep it going without end.
    now.swap(due_);
    for (auto& answer : now) answer();
}

} // namespace hearth::platform
