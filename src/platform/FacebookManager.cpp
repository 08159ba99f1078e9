/*
 * Runs the SDK's login, turns its outcome into one JSON text and passes that to the AndroidCall
 * component on the same scene object. Awake must run first: it publishes the instance, finds
 * AndroidCall and starts the SDK. A login then moves through two SDK callbacks, loginAnswered and
 * graphAnswered, and each ending that reports to scripts goes through send. Callbacks that need
 * the component hold a weak reference, so an answer arriving after it is gone does nothing.
 */
#include "platform/FacebookManager.h"

#include <nlohmann/json.hpp>

#include "core/ClassBuilder.h"
#include "core/Log.h"
#include "engine/scene/SceneObject.h"
#include "host/HostServices.h"
#include "platform/AndroidCall.h"
#include "platform/SocialSdk.h"

namespace hearth::platform {

using host::HostServices;
using Json = nlohmann::ordered_json;

namespace {

// Writes one line without spaces. With the replace handler, bytes that are not valid UTF-8 become
// U+FFFD; the default handler would throw in the middle of a login.
std::string compact(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// A member of the graph answer as text: "" when absent or null, a number or other value as its JSON text.
std::string textAt(const nlohmann::json& j, std::initializer_list<const char*> path) {
    const nlohmann::json* at = &j;
    for (const char* key : path) {
        // A step into something that is not an object ends the walk, so {"picture":null} gives ""
        // for picture/data/url instead of an exception from find.
        if (!at->is_object()) return "";
        const auto it = at->find(key);
        if (it == at->end()) return "";
        at = &*it;
    }
    if (at->is_null()) return "";
    // A string is returned without quotes; an id sent as the number 42 comes back as "42".
    return at->is_string() ? at->get<std::string>() : at->dump();
}

} // namespace

// Json is ordered_json, which keeps insertion order, so the order of these assignments is the
// member order scripts receive.
std::string FacebookManager::successResult(const std::string& id, const std::string& nickname, const std::string& avatar) {
    Json j;
    j["code"] = 0;
    j["loginType"] = kLoginType;
    j["id"] = id;
    j["nickname"] = nickname;
    j["avatar"] = avatar;
    return compact(j);
}

// An absent message and an empty one differ here: nullopt gives "msg":null, "" would give
// "msg":"". errorPath turns an empty text into nullopt before calling.
std::string FacebookManager::errorResult(const std::optional<std::string>& message) {
    Json j;
    j["code"] = 1;
    j["loginType"] = kLoginType;
    j["msg"] = message ? Json(*message) : Json(nullptr);
    return compact(j);
}

std::string FacebookManager::cancelledResult() {
    Json j;
    j["code"] = -1;
    j["loginType"] = kLoginType;
    return compact(j);
}

// Parsing runs with exceptions off, so bad text shows up as a discarded value. Valid JSON that is
// not an object, such as [], still yields a Profile, with three empty strings.
std::optional<FacebookManager::Profile> FacebookManager::readProfile(const std::string& graphAnswer) {
    const auto j = nlohmann::json::parse(graphAnswer, nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return Profile{textAt(j, {"id"}), textAt(j, {"first_name"}), textAt(j, {"picture", "data", "url"})};
}

// ---- the SDK's start ----

void FacebookManager::Awake() {
    setInstance(this);
    // Looked up once, here: an AndroidCall added to the object later is not picked up, and send
    // then finds none.
    androidCall_ = core::Weak<AndroidCall>(sceneObject().GetComponent<AndroidCall>());
    startSdk();
}

// Reached from Awake and again on resume, so it must cope with an SDK that is already up: that one
// is just activated, without a second init.
void FacebookManager::startSdk() {
    SocialSdk& sdk = SocialSdk::current();
    if (sdk.isInitialized()) {
        sdk.activateApp();
        return;
    }
    sdk.init([self = core::Weak<FacebookManager>(this)] {
        if (FacebookManager* m = self.get()) m->initCompleted();
    });
}

// The callback carries no outcome, so success is read back from the SDK. After a failure, the next
// resume of a logged-out player goes through startSdk again.
void FacebookManager::initCompleted() {
    SocialSdk& sdk = SocialSdk::current();
    if (sdk.isInitialized())
        sdk.activateApp();
    else
        HostServices::Log("Failed to Initialize the Facebook SDK");
}

void FacebookManager::OnApplicationPause(bool paused) {
    // Resumed: a player who is not logged in gets the SDK back (activated, or initialised again).
    if (paused || SocialSdk::current().isLoggedIn()) return;
    startSdk();
}

// ---- login ----

void FacebookManager::Login() {
    HostServices::Log("facebook login");
    SocialSdk::current().logInWithReadPermissions(
        {"gaming_user_picture", "email"}, [self = core::Weak<FacebookManager>(this)](const SocialLoginAnswer& a) {
            if (FacebookManager* m = self.get()) m->loginAnswered(a);
        });
}

// The order of the tests matters: a cancelled login also leaves nobody logged in, and would be
// reported as an error if it were not caught first. Past that, success is judged by the SDK's
// login state, and answer.error is used just when no one is logged in.
void FacebookManager::loginAnswered(const SocialLoginAnswer& answer) {
    HostServices::Log("facebook login callback");
    SocialSdk& sdk = SocialSdk::current();
    if (answer.cancelled) {
        HostServices::Log("User cancelled login");
        send(cancelledResult());
        return;
    }
    if (!sdk.isLoggedIn()) {
        errorPath(answer.error);
        return;
    }
    HostServices::Log("facebook userId:" + sdk.userId());
    sdk.graphRequest("me?fields=id,first_name,gender,picture", "GET",
                     [self = core::Weak<FacebookManager>(this)](const SocialGraphAnswer& a) {
                         if (FacebookManager* m = self.get()) m->graphAnswered(a);
                     });
}

// Last step of a login. The request's own error is tested before the text is parsed, so a failed
// request reports its error rather than a parsing problem.
void FacebookManager::graphAnswered(const SocialGraphAnswer& answer) {
    HostServices::Log(answer.text);
    if (!answer.error.empty()) {
        errorPath(answer.error);
        return;
    }
    const std::optional<Profile> profile = readProfile(answer.text);
    if (!profile) {
        core::Log::error("facebook login: the graph answer is not JSON; the login ends without a result");
        return;
    }
    send(successResult(profile->id, profile->nickname, profile->avatar));
}

void FacebookManager::errorPath(const std::string& error) {
    HostServices::Log("received error=" + error);
    send(errorResult(error.empty() ? std::nullopt : std::optional<std::string>(error)));
}

void FacebookManager::send(const std::string& json) {
    // The weak reference is resolved at each send, because AndroidCall may have been destroyed
    // between the login call and its answer.
    AndroidCall* call = androidCall_.get();
    if (call == nullptr) {
        core::Log::error("facebook login: no AndroidCall on the object " + sceneObject().name() +
                         "; the login result does not reach scripts");
        return;
    }
    call->LoginResult(json);
}

// ---- logout and share ----

void FacebookManager::Logout() {
    SocialSdk::current().logOut();
    HostServices::Log("facebook logout");
}

void FacebookManager::Share(const std::string& url) {
    // The callback captures nothing, so it may run after the component is gone. A cancelled share
    // takes the error branch even when its error text is empty.
    SocialSdk::current().shareLink(url, "", "", "", [](const SocialShareAnswer& a) {
        if (a.cancelled || !a.error.empty())
            HostServices::Log("ShareLink Error:" + a.error);
        else if (a.postId.empty())
            core::Log::info("ShareLink Success!");
        else
            HostServices::Log("ShareLink PostId:" + a.postId);
    });
}

// Runs during static initialisation. "instance" can be read and replaced by scripts, while
// "androidCall" is registered with a getter alone.
static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<FacebookManager>(r, "FacebookManager")
        .base<engine::Behaviour>()
        .constructor<>()
        .staticProperty("instance", +[] { return FacebookManager::instance(); },
                        +[](FacebookManager* m) { FacebookManager::setInstance(m); })
        .staticField("isInit", &FacebookManager::isInit)
        .property("androidCall", +[](FacebookManager& m) { return m.androidCall(); })
        .method("Login", &FacebookManager::Login)
        .method("Logout", &FacebookManager::Logout)
        .method("Share", &FacebookManager::Share);
});

} // namespace hearth::platform
