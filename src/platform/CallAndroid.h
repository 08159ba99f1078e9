#pragma once
// Calls out to the host application: static operations that scripts (and the utility service's clipboard
// forwards) call, each invoking one named method of the host activity with fixed argument types. The host
// activity is asked of the engine's host bridge on first use and then kept in `jo` for the life of the
// process.
//
// A method the host does not have, or that fails, raises core::Error (a script error for a script caller).
// Other platform code sends its own call-outs through CallHost, which goes the same way (and is logged the
// same way by the host).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Value.h"
#include "engine/platform/HostActivity.h"

namespace hearth::platform {

class CallAndroid {
public:
    // The host activity, once fetched; never refreshed or released.
    static inline std::shared_ptr<engine::HostActivity> jo;

    static std::shared_ptr<engine::HostActivity> GetAndroidJavaObject();

    static void Charge(const std::string& jsonstr);
    static void Consume(const std::string& purchaseToken);
    static void Query();
    static void GamePause();
    static void doExit();
    static void doBeforeExit();
    static void doRestart();
    static std::optional<std::string> GetMetaData(const std::string& name);
    static void Login(std::int32_t loginType);
    static void Logout(std::int32_t loginType);
    static bool SetClipboardContent(const std::string& content);
    static std::optional<std::string> GetClipboardContent();
    // Passes the language and the image cache's head-picture folder.
    static void ChooseHead(std::int32_t lang);
    static std::optional<std::string> GetPhoneInfo();
    static void InstallNewVersion(const std::string& path);
    static void OpenGooglePlay();

    // Any host method: nil, a text or a flag as `result` says; a text method may also answer nil (nothing).
    // A host answering another type raises.
    static core::Value CallHost(const std::string& method, const core::Values& args,
                                engine::HostActivity::Result result = engine::HostActivity::Result::None);

    // Forgets `jo` (tests only: the process never does).
    static void forgetActivity() { jo.reset(); }
};

} // namespace hearth::platform
