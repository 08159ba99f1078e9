// The utility service's identity, bundle roots, platform facts and script-loader forwards.
#include <cctype>

#include "core/ClassBuilder.h"
#include "engine/asset/Package.h"
#include "engine/platform/Application.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Settings.h"
#include "host/AppInfo.h"
#include "host/LuaLoader.h"
#include "host/LuaManager.h"
#include "res/util/AndroidChannel.h"
#include "res/util/Util.h"

namespace hearth::res {

namespace {
// Sets the bundle and log paths, turns bundle names into file paths, reports platform facts and
// registers part of Util for scripts. Init must run before the bundle functions, because they
// build on the two root paths it fills. Bundle names pass through this lowering first, so lookups
// ignore the case the caller used.
std::string lower(std::string s) {
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the unsigned cast.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

void Util::Init() {
    localBundlesPath = engine::Application::packagePath() + std::string(engine::Package::kAssetsMarker);
    // Both roots start out equal, so BundlesPath gives the same path from either branch until
    // bundlesPath is changed. Names are appended with no separator, so a new root must end with
    // its own.
    bundlesPath = localBundlesPath;
    logPath = engine::Application::persistentDataPath() + "/log.txt";
    // Makes the next Uid call ask the platform again.
    _uid.clear();
}

// Returns a reference to the cached string itself, so a later Init empties what the caller holds.
// An empty identifier is not kept as an answer: the next call asks again.
const std::string& Util::Uid() {
    if (_uid.empty()) _uid = engine::Application::deviceUniqueIdentifier();
    return _uid;
}

std::string Util::BundlesPath(const std::string& bundleName) {
    const std::string name = lower(bundleName);
    const std::string downloaded = bundlesPath + name + ".bundle";
    // Downloaded bundles count only while the stored version code matches this build's.
    if (engine::Preferences::GetInt("versionCode", 0) == host::AppInfo::versionCode &&
        engine::plainFileExists(downloaded))
        return downloaded;
    // Returned without checking that the file exists; "UI_Main" becomes "ui_main.bundle" under the
    // packaged root.
    return localBundlesPath + name + ".bundle";
}

void Util::AddSearchBundle(const std::string& bundleName) {
    if (!host::LuaManager::loader) throw core::Error("the script loader does not exist before boot");
    // Builds on bundlesPath alone, without the version check or the packaged fallback of
    // BundlesPath.
    host::LuaManager::loader->AddSearchBundle(bundlesPath + lower(bundleName) + ".bundle");
}

void Util::ReloadLua() {
    if (!host::LuaManager::loader) throw core::Error("the script loader does not exist before boot");
    host::LuaManager::loader->Reload();
}

std::string Util::GetPlatform() {
    const std::string p = engine::Application::platform();
    if (p == "Android") return "Android";
    // The macOS editor and player count as "IOS" too, so they get number 2 below.
    if (p == "IPhonePlayer" || p == "OSXEditor" || p == "OSXPlayer") return "IOS";
    if (p == "WindowsPlayer" || p == "WindowsEditor") return "Win32";
    return "UNKNOWN";
}

int Util::GetPlatformNumber() {
    // Derived from the name above, so the two cannot disagree; "UNKNOWN" falls through to 0.
    const std::string p = GetPlatform();
    if (p == "Android") return 1;
    if (p == "IOS") return 2;
    if (p == "Win32") return 3;
    return 0;
}

std::string Util::GetPackageName() {
    // The host application's package name; this desktop build takes it from the package settings.
    return engine::Settings::getString("package_name", "");
}

std::string Util::GetChannelId() { return AndroidChannel::id; }
void Util::SetChannelId(const std::string& channelid) { AndroidChannel::id = channelid; }

namespace {
// The quoted strings are the registered names, so renaming a C++ member does not change them. Uid
// goes through a lambda that returns a copy instead of the reference to the cache.
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<Util>(r, "Util")
        .staticField("hasLog", &Util::hasLog)
        .staticField("logPath", &Util::logPath)
        .staticField("localBundlesPath", &Util::localBundlesPath)
        .staticField("bundlesPath", &Util::bundlesPath)
        .staticField("userId", &Util::userId)
        .staticMethod("Init", &Util::Init)
        .staticMethod("Uid", +[]() { return Util::Uid(); })
        .staticMethod("BundlesPath", &Util::BundlesPath)
        .staticMethod("AddSearchBundle", &Util::AddSearchBundle)
        .staticMethod("ReloadLua", &Util::ReloadLua)
        .staticMethod("GetPlatform", &Util::GetPlatform)
        .staticMethod("GetPlatformNumber", &Util::GetPlatformNumber)
        .staticMethod("GetPackageName", &Util::GetPackageName)
        .staticMethod("GetChannelId", &Util::GetChannelId)
        .staticMethod("SetChannelId", &Util::SetChannelId)
        .staticMethod("Log", &Util::Log)
        .staticMethod("LogWarn", &Util::LogWarn)
        .staticMethod("LogError", &Util::LogError)
        .staticMethod("Md5", &Util::Md5)
        .staticMethod("md5", &Util::md5)
        .staticMethod("RandomString", &Util::RandomString);
});
} // namespace

} // namespace hearth::res
