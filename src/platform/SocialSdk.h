#pragma once
// The social-login SDK as the social bridge uses it: initialisation with a completion, the initialised and
// logged-in flags, app activation, a login with read permissions, the access token's user id, graph requests,
// logging out and sharing a link. Every answer runs on the main thread, in a later frame than the call (in
// pump(), or in the HTTP transport's pump for graph requests), never inside the call.
//
// Backends: DesktopSocialSdk (the default: outcomes from the settings, the graph over HTTP at a configured
// address) and, once connected, an external host's.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hearth::platform {

struct SocialLoginAnswer {
    bool cancelled = false;
    std::string error; // empty: none given
};

struct SocialGraphAnswer {
    std::string text;  // the raw answer
    std::string error; // empty: the request succeeded
};

struct SocialShareAnswer {
    bool cancelled = false;
    std::string error;
    std::string postId; // empty: none
};

class SocialSdk {
public:
    virtual ~SocialSdk() = default;

    virtual void init(std::function<void()> done) = 0;
    virtual bool isInitialized() const = 0;
    virtual bool isLoggedIn() const = 0;
    virtual void activateApp() = 0;
    virtual void logInWithReadPermissions(const std::vector<std::string>& permissions,
                                          std::function<void(const SocialLoginAnswer&)> done) = 0;
    // The current access token's user id; empty without one. (The token itself never leaves the SDK.)
    virtual std::string userId() const = 0;
    virtual void graphRequest(const std::string& path, const std::string& method,
                              std::function<void(const SocialGraphAnswer&)> done) = 0;
    virtual void logOut() = 0;
    virtual void shareLink(const std::string& url, const std::string& title, const std::string& description,
                           const std::string& pictureUrl, std::function<void(const SocialShareAnswer&)> done) = 0;

    // Main thread, once per frame: runs the answers that are due.
    virtual void pump() = 0;

    // ---- the process's SDK ----
    static SocialSdk& current();
    static void install(std::unique_ptr<SocialSdk> sdk);
    static void Pump();
};

} // namespace hearth::platform
