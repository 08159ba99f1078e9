#pragma once
// The host application of a Linux run: answers every method the game calls on the host, from the settings,
// and talks back through messages to the host object (setting host_object, default "AndroidCall"), posted
// for the next frame as a phone's host would answer.
//
//   charge / consume / query       the sandbox store (DesktopStore)
//   login(type) / logout(type)     "LoginResult" from desktop_login_code (0, 1 or -1), desktop_login_id,
//                                  desktop_login_nickname, desktop_login_avatar, desktop_login_msg
//   GetMetaData(name)              the setting desktop_meta.NAME (nothing when unset)
//   getPhoneInfo                   the setting desktop_phone_info
//   setClipboardContent / getClipboardContent   the copy buffer (SDL's with a window, the process's headless)
//   chooseHead(lang, folder)       copies the picture desktop_head_picture into the folder (named
//                                  desktop_head_name, default the picture's file name), then "UploadHeadImage"
//   installApk(path)               checks the file exists, logs and records the request: never runs anything
//   gamePause, doBeforeExit, openGooglePlay   logged and recorded
//   doExit / doRestart             end the run (status 0) / the restart handler, at most desktop_max_restarts
//                                  times in a row (the setting restart_count: restarts so far), then as doExit
//
// Every call is logged as HostCallLog writes it. An unknown method or wrong argument types raise core::Error.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/HostActivity.h"
#include "platform/DesktopStore.h"

namespace hearth::platform {

class DesktopHost : public engine::HostActivity {
public:
    // `restart` ends the run so that it starts again; empty: doRestart ends the run like doExit.
    explicit DesktopHost(std::function<void()> restart = {});

    core::Value call(const std::string& method, const core::Values& args, Result result) override;
    std::string kind() const override { return "desktop"; }

    const std::string& hostObject() const { return hostObject_; }
    DesktopStore& store() { return store_; }
    // Requests that only get recorded: "installApk PATH", "openGooglePlay", "gamePause", ...
    const std::vector<std::string>& requests() const { return requests_; }

private:
    struct Method {
        const char* arguments; // 'i' int32, 't' text
        Result result;
        core::Value (DesktopHost::*run)(const core::Values&);
    };
    static const std::map<std::string, Method>& methods();

    core::Value charge(const core::Values& a);
    core::Value consume(const core::Values& a);
    core::Value query(const core::Values& a);
    core::Value login(const core::Values& a);
    core::Value logout(const core::Values& a);
    core::Value metaData(const core::Values& a);
    core::Value phoneInfo(const core::Values& a);
    core::Value setClipboard(const core::Values& a);
    core::Value getClipboard(const core::Values& a);
    core::Value chooseHead(const core::Values& a);
    core::Value installApk(const core::Values& a);
    core::Value record(const core::Values& a);
    core::Value exit(const core::Values& a);
    core::Value restart(const core::Values& a);

    std::string hostObject_;
    std::function<void()> restart_;
    DesktopStore store_;
    std::vector<std::string> requests_;
    std::string current_; // the method being run, for record()
};

} // namespace hearth::platform
