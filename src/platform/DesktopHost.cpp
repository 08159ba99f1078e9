/*
 * Plays the host activity for desktop runs. Each call is logged, looked up in one table, checked
 * against that entry's argument and result types, and then run by a member function. Handlers
 * answer directly, post a message to the host object, pass the work to the sandbox store, or note
 * the request in a list that can be read back. Their answers come from the settings, mostly read
 * at the time of the call, so a changed setting shows in the next call.
 */
#include "platform/DesktopHost.h"

#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/Error.h"
#include "core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/GUIUtility.h"
#include "engine/platform/HostMessages.h"
#include "engine/platform/Settings.h"
#include "platform/HostCallLog.h"

namespace hearth::platform {

namespace fs = std::filesystem;
using Settings = engine::Settings;

// The store is built from hostObject_, which works because hostObject_ is declared before store_
// and members are initialised in that order. Swapping the declarations would hand the store an
// unbuilt string.
DesktopHost::DesktopHost(std::function<void()> restart)
    : hostObject_(Settings::getString("host_object", "AndroidCall")), restart_(std::move(restart)), store_(hostObject_) {}

// One entry per host method, built on the first call and shared by all instances. The letters give
// the argument types in order, so "it" is an integer followed by a text. Names that need no work
// beyond being noted share the handler record.
const std::map<std::string, DesktopHost::Method>& DesktopHost::methods() {
    static const std::map<std::string, Method> table = {
        {"charge", {"t", Result::None, &DesktopHost::charge}},
        {"consume", {"t", Result::None, &DesktopHost::consume}},
        {"query", {"", Result::None, &DesktopHost::query}},
        {"gamePause", {"", Result::None, &DesktopHost::record}},
        {"doExit", {"", Result::None, &DesktopHost::exit}},
        {"doBeforeExit", {"", Result::None, &DesktopHost::record}},
        {"doRestart", {"", Result::None, &DesktopHost::restart}},
        {"GetMetaData", {"t", Result::Text, &DesktopHost::metaData}},
        {"login", {"i", Result::None, &DesktopHost::login}},
        {"logout", {"i", Result::None, &DesktopHost::logout}},
        {"setClipboardContent", {"t", Result::Flag, &DesktopHost::setClipboard}},
        {"getClipboardContent", {"", Result::Text, &DesktopHost::getClipboard}},
        {"chooseHead", {"it", Result::None, &DesktopHost::chooseHead}},
        {"getPhoneInfo", {"", Result::Text, &DesktopHost::phoneInfo}},
        {"installApk", {"t", Result::None, &DesktopHost::installApk}},
        {"openGooglePlay", {"", Result::None, &DesktopHost::record}},
    };
    return table;
}

core::Value DesktopHost::call(const std::string& method, const core::Values& args, Result result) {
    // Logged before the lookup, so a call that is then refused for its name or its arguments still
    // shows in the log.
    core::Log::info(HostCallLog::line(method, args));
    const auto it = methods().find(method);
    if (it == methods().end()) throw core::Error("the desktop host application has no method " + method);
    const Method& m = it->second;
    // The handlers index their arguments without checking the count or type, so this has to come
    // before the handler runs.
    expectArguments(method, args, m.arguments);
    // Asking for None is allowed with every method and drops the answer. Asking for Text from
    // "login", whose entry says None, raises before anything has been run.
    if (result != Result::None && result != m.result)
        throw core::Error(std::string("host method ") + method + " answers " + resultName(m.result) + ", not " +
                          resultName(result));
    // record, exit and restart take the name to note from here, so it must be set before the
    // handler starts.
    current_ = method;
    core::Value answer = (this->*m.run)(args);
    return result == Result::None ? core::Value() : answer;
}

core::Value DesktopHost::charge(const core::Values& a) {
    store_.charge(a[0].asText());
    return {};
}

core::Value DesktopHost::consume(const core::Values& a) {
    store_.consume(a[0].asText());
    return {};
}

core::Value DesktopHost::query(const core::Values&) {
    store_.query();
    return {};
}

// The reply always has code and loginType. Code 0 adds the id, nickname and avatar, code 1 adds
// msg, and another code such as -1 adds nothing more. The caller gets nil at once, since the
// outcome travels only in the message.
core::Value DesktopHost::login(const core::Values& a) {
    const auto type = a[0].asInt64();
    const auto code = Settings::getInt("desktop_login_code", 0);
    nlohmann::ordered_json j;
    j["code"] = code;
    j["loginType"] = type;
    if (code == 0) {
        j["id"] = Settings::getString("desktop_login_id", "desktop-player");
        j["nickname"] = Settings::getString("desktop_login_nickname", "Player");
        j["avatar"] = Settings::getString("desktop_login_avatar", "");
    } else if (code == 1) {
        j["msg"] = Settings::getString("desktop_login_msg", "the desktop login failed");
    }
    engine::HostMessages::post({hostObject_, "LoginResult", j.dump()});
    return {};
}

core::Value DesktopHost::logout(const core::Values& a) {
    requests_.push_back("logout " + std::to_string(a[0].asInt64()));
    return {};
}

// An unset name gives nil, not an empty text, and CallAndroid turns that into nullopt.
core::Value DesktopHost::metaData(const core::Values& a) {
    auto value = Settings::getString("desktop_meta." + a[0].asText());
    return value ? core::Value(*value) : core::Value();
}

// The built-in description is a JSON text and is used only when desktop_phone_info is unset. A set
// value is passed on as it is, without being parsed.
core::Value DesktopHost::phoneInfo(const core::Values&) {
    nlohmann::ordered_json fallback;
    fallback["model"] = "desktop";
    fallback["system"] = engine::Application::platform();
    fallback["deviceId"] = engine::Application::deviceUniqueIdentifier();
    return Settings::getString("desktop_phone_info", fallback.dump());
}

core::Value DesktopHost::setClipboard(const core::Values& a) {
    engine::GUIUtility::setSystemCopyBuffer(a[0].asText());
    return true;
}

core::Value DesktopHost::getClipboard(const core::Values&) { return engine::GUIUtility::systemCopyBuffer(); }

// The language in a[0] is not used. Each early return posts no message, so to the scripts a failed
// copy looks the same as a player who picked nothing; only the log tells them apart.
core::Value DesktopHost::chooseHead(const core::Values& a) {
    const std::string picture = Settings::getString("desktop_head_picture", "");
    const std::string folder = a[1].asText();
    if (picture.empty()) {
        core::Log::info("chooseHead: no picture is configured (desktop_head_picture), so the player picked none");
        return {};
    }
    std::string name = Settings::getString("desktop_head_name", "");
    // With no name configured, a picture "/pics/face.png" is stored as "face.png".
    if (name.empty()) name = fs::path(picture).filename().string();
    std::error_code ec;
    if (!fs::is_regular_file(picture, ec)) {
        core::Log::error("chooseHead: the configured picture " + picture + " is not a file");
        return {};
    }
    // A name holding a slash, or being "." or "..", would lead out of the folder or name a
    // directory, so the picture must land directly inside the folder.
    if (folder.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        core::Log::error("chooseHead: cannot store the picture as \"" + name + "\" in the folder \"" + folder + "\"");
        return {};
    }
    // The error code of this step is overwritten by the copy. If the folder could not be made, the
    // copy into it fails and is reported there.
    fs::create_directories(folder, ec);
    fs::copy_file(picture, fs::path(folder) / name, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        core::Log::error("chooseHead: copying " + picture + " into " + folder + " failed: " + ec.message());
        return {};
    }
    // Posted after the copy has succeeded, so the file is in the folder when the message is
    // handled. It carries the bare name, without the folder.
    engine::HostMessages::post({hostObject_, "UploadHeadImage", name});
    return {};
}

core::Value DesktopHost::installApk(const core::Values& a) {
    const std::string path = a[0].asText();
    std::error_code ec;
    // A missing file raises to the caller, unlike chooseHead, which only logs its failures.
    if (!fs::is_regular_file(path, ec)) throw core::Error("installApk: there is no package file " + path);
    // Never executed nor opened: a desktop run only notes what a phone would install.
    core::Log::info("installApk: recorded the request to install " + path + " (the desktop host installs nothing)");
    requests_.push_back("installApk " + path);
    return {};
}

core::Value DesktopHost::record(const core::Values&) {
    requests_.push_back(current_);
    return {};
}

// Also reached from restart, in which case current_ is still "doRestart" and that is the name
// noted.
core::Value DesktopHost::exit(const core::Values&) {
    requests_.push_back(current_);
    engine::Application::Quit(0);
    return {};
}

// With the default limit of 10, a count of 9 still restarts and a count of 10 ends the run. The
// count is only read here, never raised. Without a handler the run ends too, but with no error
// logged.
core::Value DesktopHost::restart(const core::Values& a) {
    const auto done = Settings::getInt("restart_count", 0);
    const auto most = Settings::getInt("desktop_max_restarts", 10);
    if (!restart_ || done >= most) {
        if (restart_) core::Log::error("doRestart: the run was restarted " + std::to_string(done) + " times (desktop_max_restarts); it ends instead");
        return exit(a);
    }
    core::Log::info("doRestart: the run ends and starts again");
    // Noted before the handler is called, so the request is already in the list while the handler
    // runs.
    requests_.push_back(current_);
    restart_();
    return {};
}

} // namespace hearth::platform
