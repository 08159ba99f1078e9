#pragma once
// The social-login SDK of desktop runs. Initialising needs the build's social app id (setting social_app_id);
// without one the SDK stays uninitialised. A login answers as the setting social_sandbox_login says:
//   "success" (default)  logged in as social_sandbox_user_id with the token social_sandbox_token
//   "cancel"             cancelled by the user
//   "error"              an error, its text social_sandbox_login_error
//   "nouser"             neither cancelled nor logged in, and no error text
// Graph requests go over HTTP to <social_graph_url><path> with the token as a bearer header (never in the
// address, never logged); an answer with a status outside 200-299 is an error whose text is the answer's
// "error" -> "message" (or "status <n>"), a failed request one naming how it failed. A share answers as
// social_sandbox_share says: "posted" (default, post id social_sandbox_post_id), "noid" (no post id),
// "cancel", or "error" (text social_sandbox_share_error).
#include <deque>
#include <string>
#include <vector>

#include "platform/SocialSdk.h"

namespace hearth::platform {

struct DesktopSocialSettings {
    std::string appId;
    std::string graphUrl;
    std::string login = "success";
    std::string loginError = "sandbox login refused";
    std::string userId = "1029";
    std::string token = "sandbox-access-token";
    std::string share = "posted";
    std::string postId = "1029_5501";
    std::string shareError = "sandbox share refused";

    // The words of `login`, split at every "|".
    static std::vector<std::string> loginWords(const std::string& login);

    // The settings above; an unknown login or share word raises core::Error naming the key.
    static DesktopSocialSettings fromSettings();
};

class DesktopSocialSdk : public SocialSdk {
public:
    explicit DesktopSocialSdk(DesktopSocialSettings settings) : settings_(std::move(settings)) {}

    void init(std::function<void()> done) override;
    bool isInitialized() const override { return initialized_; }
    bool isLoggedIn() const override { return !token_.empty(); }
    void activateApp() override { ++activations_; }
    void logInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const SocialLoginAnswer&)> done) override;
    std::string userId() const override { return token_.empty() ? "" : userId_; }
    void graphRequest(const std::string& path, const std::string& method,
                      std::function<void(const SocialGraphAnswer&)> done) override;
    void logOut() override;
    void shareLink(const std::string& url, const std::string& title, const std::string& description,
                   const std::string& pictureUrl, std::function<void(const SocialShareAnswer&)> done) override;
    void pump() override;

    // What tests look at.
    int activations() const { return activations_; }
    int initCalls() const { return initCalls_; }
    const std::vector<std::string>& lastPermissions() const { return permissions_; }
    const std::string& lastSharedUrl() const { return sharedUrl_; }
    bool idle() const { return due_.empty(); }

private:
    DesktopSocialSettings settings_;
    bool initialized_ = false;
    std::string token_;
    std::string userId_;
    int activations_ = 0;
    int initCalls_ = 0;
    std::size_t logins_ = 0;
    std::vector<std::string> permissions_;
    std::string sharedUrl_;
    std::deque<std::function<void()>> due_;
};

} // namespace hearth::platform
