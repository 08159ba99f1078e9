/*
 * Carries static calls from scripts and from the utility service over to named methods of the host
 * activity. The operations pack their arguments into values and go through CallHost, which obtains
 * the activity, makes the call and checks the type of the answer before a wrapper unpacks it. The
 * activity is shared state in `jo`, filled by the first call that needs it. The last part
 * registers the operations under their script names.
 */
#include "platform/CallAndroid.h"

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "engine/platform/HostBridge.h"
#include "res/image/ImageUpDownLoader.h"
#include "res/util/Util.h"

namespace hearth::platform {

using Result = engine::HostActivity::Result;

// The bridge is asked only while `jo` is empty, so a later change of the current activity goes
// unnoticed until forgetActivity clears the pointer.
std::shared_ptr<engine::HostActivity> CallAndroid::GetAndroidJavaObject() {
    if (!jo) jo = engine::HostBridge::currentActivity();
    return jo;
}

core::Value CallAndroid::CallHost(const std::string& method, const core::Values& args, Result result) {
    core::Value answer = GetAndroidJavaObject()->call(method, args, result);
    // None accepts whatever comes back, because the answer is dropped below. Text takes a text or
    // nil, so a host with nothing to tell is no error, while Flag needs a real bool and a nil
    // raises.
    const bool fits = result == Result::None ||
                      (result == Result::Text ? answer.isString() || answer.isNil() : answer.isBool());
    if (!fits)
        throw core::Error("host method " + method + " answered something other than a " +
                          engine::HostActivity::resultName(result));
    // A caller that asked for no result gets nil even when the host answered something, so it
    // never sees a value whose type went unchecked.
    return result == Result::None ? core::Value() : answer;
}

void CallAndroid::Charge(const std::string& jsonstr) { CallHost("charge", {jsonstr}); }
void CallAndroid::Consume(const std::string& purchaseToken) { CallHost("consume", {purchaseToken}); }
void CallAndroid::Query() { CallHost("query", {}); }
void CallAndroid::GamePause() { CallHost("gamePause", {}); }
void CallAndroid::doExit() { CallHost("doExit", {}); }
void CallAndroid::doBeforeExit() { CallHost("doBeforeExit", {}); }
void CallAndroid::doRestart() { CallHost("doRestart", {}); }
namespace {
// Keeps "no answer" (nil, nullopt) apart from an empty text. CallHost has already refused other
// types, so what reaches asText is a text.
std::optional<std::string> text(const core::Value& v) {
    if (v.isNil()) return std::nullopt;
    return v.asText();
}
} // namespace

// The host name starts with a capital here, unlike its neighbours. The desktop host looks names up
// exactly and lists this spelling, so "getMetaData" would raise there.
std::optional<std::string> CallAndroid::GetMetaData(const std::string& name) { return text(CallHost("GetMetaData", {name}, Result::Text)); }
void CallAndroid::Login(std::int32_t loginType) { CallHost("login", {loginType}); }
void CallAndroid::Logout(std::int32_t loginType) { CallHost("logout", {loginType}); }
bool CallAndroid::SetClipboardContent(const std::string& content) {
    return CallHost("setClipboardContent", {content}, Result::Flag).asBool();
}
std::optional<std::string> CallAndroid::GetClipboardContent() { return text(CallHost("getClipboardContent", {}, Result::Text)); }
// The language goes first and the folder second: the desktop host expects an integer and then a
// text, and reads the folder from the second place.
void CallAndroid::ChooseHead(std::int32_t lang) { CallHost("chooseHead", {lang, res::ImageUpDownLoader::headCachePath}); }
std::optional<std::string> CallAndroid::GetPhoneInfo() { return text(CallHost("getPhoneInfo", {}, Result::Text)); }
void CallAndroid::InstallNewVersion(const std::string& path) { CallHost("installApk", {path}); }
void CallAndroid::OpenGooglePlay() { CallHost("openGooglePlay", {}); }

} // namespace hearth::platform

// The utility service's clipboard forwards (declared with the utility service, which sits below this library).
namespace hearth::res {

bool Util::SetClipboardContent(const std::string& content) { return platform::CallAndroid::SetClipboardContent(content); }
// A plain string cannot say "nothing", so callers of this forward get an empty text both for an
// empty clipboard and for a nil answer.
std::string Util::GetClipboardContent() { return platform::CallAndroid::GetClipboardContent().value_or(""); }

} // namespace hearth::res

namespace hearth::platform {

// CallHost and forgetActivity are not in this list, so it does not offer them to scripts. The
// getter for `jo` returns the pointer as it stands and fetches nothing: it is null until a first
// host call.
static const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<CallAndroid>(r, "CallAndroid")
        .staticProperty("jo", +[] { return CallAndroid::jo; })
        .staticMethod("GetAndroidJavaObject", &CallAndroid::GetAndroidJavaObject)
        .staticMethod("Charge", &CallAndroid::Charge)
        .staticMethod("Consume", &CallAndroid::Consume)
        .staticMethod("Query", &CallAndroid::Query)
        .staticMethod("GamePause", &CallAndroid::GamePause)
        .staticMethod("doExit", &CallAndroid::doExit)
        .staticMethod("doBeforeExit", &CallAndroid::doBeforeExit)
        .staticMethod("doRestart", &CallAndroid::doRestart)
        .staticMethod("GetMetaData", &CallAndroid::GetMetaData)
        .staticMethod("Login", &CallAndroid::Login)
        .staticMethod("Logout", &CallAndroid::Logout)
        .staticMethod("SetClipboardContent", &CallAndroid::SetClipboardContent)
        .staticMethod("GetClipboardContent", &CallAndroid::GetClipboardContent)
        .staticMethod("ChooseHead", &CallAndroid::ChooseHead)
        .staticMethod("GetPhoneInfo", &CallAndroid::GetPhoneInfo)
        .staticMethod("InstallNewVersion", &CallAndroid::InstallNewVersion)
        .staticMethod("OpenGooglePlay", &CallAndroid::OpenGooglePlay);
    core::ClassBuilder<res::Util>(r, "Util")
        .staticMethod("SetClipboardContent", &res::Util::SetClipboardContent)
        .staticMethod("GetClipboardContent", &res::Util::GetClipboardContent);
});

} // namespace hearth::platform
