#pragma once
// Social login and share for scripts, on the scene object that carries AndroidCall. Login runs the SDK's
// login with the read permissions "gaming_user_picture" and "email", asks the graph for
// "me?fields=id,first_name,gender,picture", and hands the outcome to AndroidCall's LoginResult (which logs it
// and calls "MainCall" with "LoginResult" and the JSON), in one of three compact forms, members in order:
//   success    {"code":0,"loginType":5,"id":"...","nickname":"...","avatar":"..."}
//   error      {"code":1,"loginType":5,"msg":"<the SDK's error text>"} (msg null when it gave none)
//   cancelled  {"code":-1,"loginType":5}
// A graph answer that is not JSON ends the chain with an error line; nothing reaches scripts. Sharing only
// writes log lines. The access token is never logged: only its user id is.
#include <optional>
#include <string>

#include "core/Weak.h"
#include "engine/object/Behaviour.h"

namespace hearth::platform {

class AndroidCall;
struct SocialGraphAnswer;
struct SocialLoginAnswer;

class FacebookManager : public engine::Behaviour {
public:
    static constexpr int kLoginType = 5;

    static FacebookManager* instance() { return instance_.get(); }
    static void setInstance(FacebookManager* m) { instance_ = core::Weak<FacebookManager>(m); }
    // Kept for scripts; the shell itself does not use it.
    static inline bool isInit = false;

    void Awake() override;
    void OnApplicationPause(bool paused) override;

    void Login();
    void Logout();
    void Share(const std::string& url);

    AndroidCall* androidCall() const { return androidCall_.get(); }

    // The three login results.
    static std::string successResult(const std::string& id, const std::string& nickname, const std::string& avatar);
    static std::string errorResult(const std::optional<std::string>& message);
    static std::string cancelledResult();
    // The id, first name and picture address of a graph answer ("" for a member, or one on its path, that is
    // absent or null); nullopt when the text is not JSON.
    struct Profile {
        std::string id;
        std::string nickname;
        std::string avatar;
    };
    static std::optional<Profile> readProfile(const std::string& graphAnswer);

private:
    void startSdk();
    void initCompleted();
    void loginAnswered(const SocialLoginAnswer& answer);
    void graphAnswered(const SocialGraphAnswer& answer);
    void errorPath(const std::string& error);
    void send(const std::string& json);

    core::Weak<AndroidCall> androidCall_;
    static inline core::Weak<FacebookManager> instance_;
};

} // namespace hearth::platform
