#include "host/LuaManager.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "bridge/ChunkLoader.h"
#include "bridge/ClassBinder.h"
#include "bridge/LuaState.h"
#include "bridge/modules/NativeModules.h"
#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "core/Log.h"
#include "engine/asset/Package.h"
#include "engine/object/LifeCycle.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Settings.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "host/AppInfo.h"
#include "host/HostServices.h"
#include "host/LuaConst.h"
#include "host/LuaCoroutine.h"
#include "host/LuaLoader.h"
#include "host/LuaLooper.h"
#include "host/MessageCenter.h"
#include "host/reflection/ManualWrap.h"

extern "C" int luaopen_socket_core(lua_State* L);
extern "C" int luaopen_mime_core(lua_State* L);

namespace hearth::host {

namespace {

core::ObjectRef instanceRef;
// The one Lua state of the process: never closed or rebuilt, whatever happens to the manager's object, and
// never destroyed at exit either (it would outlive the class data its proxies point into).
bridge::LuaState* processState = nullptr;

// Runs one of the boot scripts; when it cannot be read, the error says what the loader knows of why (the
// script bundle that failed to load, or the entry that failed to read).
void startScript(const std::function<void()>& run, const std::string& fileName) {
    try {
        run();
    } catch (const core::Error& e) {
        if (e.what() != bridge::missingFileMessage(fileName)) throw;
        const std::string why = LuaManager::loader->whyUnreadable(fileName);
        if (why.empty()) throw;
        throw core::Error(std::string(e.what()) + "; " + why);
    }
}

LuaManager& booted() {
    LuaManager* m = LuaManager::Instance();
    if (!m || !m->lua) throw core::Error("the script host has not booted");
    return *m;
}

} // namespace

// Only Init sets the reference, always to a manager: no cast to check (this is asked on every call into scripts).
LuaManager* LuaManager::Instance() { return static_cast<LuaManager*>(instanceRef.get()); }

bridge::LuaState& LuaManager::State() {
    if (!processState) processState = new bridge::LuaState();
    return *processState;
}

void LuaManager::Awake() { Init(); }

void LuaManager::Init() {
    if (LuaManager* current = Instance()) {
        // A second manager (a boot scene loaded again) leaves the first in charge.
        if (current != this) engine::LifeCycle::DestroyImmediate(&sceneObject());
        return;
    }
    engine::SceneManager::KeepAcrossScenes(&sceneObject());
    instanceRef = core::ObjectRef(shared_from_this());
    engine::Application::setRunInBackground(true);
    engine::Screen::setSleepTimeout(-1); // never sleep
    try {
        AppInfo::applySettings();
        LuaConst::init();
        HostServices::initUtility();
        StartLua();
    } catch (...) {
        HostServices::bootFailed = true;
        throw;
    }
}

void LuaManager::StartLua() {
    loader = std::make_unique<LuaLoader>();
    loader->setPublicKey(engine::Settings::getString("bundle_public_key", ""));
    lua = &State();
    lua->setFileReader([](const std::string& name) { return loader->ReadFile(name); });

    OpenLibs();
    // os.exit ends the process at once, as main() ends it (see there).
    bridge::openQuickExit(lua->handle());

    // The binding pass: every class bound at boot becomes a global (engine classes under "Engine").
    const auto started = std::chrono::steady_clock::now();
    for (const core::ClassInfo* info : core::TypeRegistry::instance().classes())
        if (info->boundAtBoot() && !info->name().empty()) bridge::exposeClass(lua->handle(), *info);
    const double cost = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    char line[96];
    std::snprintf(line, sizeof line, "Register lua type cost time: %g", cost);
    core::Log::info(line);

    // "Cs" and the hand-written members of transforms and components.
    ManualWrap::Register(lua->handle());
    LuaCoroutine::Register(*lua, this);
    InitLuaPath();
    startScript([this] { lua->start(); }, bridge::LuaState::kStartScript);
    loader->bRecord = true;
    startScript([this] { lua->doFile("Main.lua"); }, "Main.lua");

    loop = sceneObject().AddComponent<LuaLooper>();
    loop->luaState = lua;
}

void LuaManager::OpenLibs() {
    lua_State* L = lua->handle();
    bridge::openPb(L);
    bridge::openStruct(L);
    bridge::openLpeg(L);
    bridge::openSocketCore(L);
    OpenCJson();
    if (LuaConst::openLuaSocket) OpenLuaSocket();
    if (LuaConst::openRemoteDebugger) OpenRemoteDebugger("localhost");
}

void LuaManager::OpenCJson() { bridge::openCJson(lua->handle()); }

void LuaManager::OpenLuaSocket() {
    LuaConst::openLuaSocket = true;
    bridge::openSocketPreloads(lua->handle());
}

void LuaManager::OpenRemoteDebugger(const std::string& ip) {
    std::error_code ec;
    if (!std::filesystem::is_directory(LuaConst::debuggerDir, ec)) {
        core::Log::warning("Remote debugger not install or LuaConst.debuggerDir not right");
        return;
    }
    if (!LuaConst::openLuaSocket) OpenLuaSocket();
    if (!LuaConst::debuggerDir.empty()) bridge::appendPackagePath(lua->handle(), ";" + LuaConst::debuggerDir + "/?.lua");
    // The debugger's client scripts read this global.
    lua->doString("DebugServerIp = '" + ip + "'", "=debugger");
}

void LuaManager::InitLuaPath() {
    const std::string root = engine::Application::packagePath() + std::string(engine::Package::kAssetsMarker);
    loader->AddSearchBundle(root + "lua.bundle");
    loader->AddSearchBundle(root + "bridge.bundle");
}

int LuaManager::LuaOpen_Socket_Core(lua_State* L) { return luaopen_socket_core(L); }
int LuaManager::LuaOpen_Mime_Core(lua_State* L) { return luaopen_mime_core(L); }

std::optional<core::Values> LuaManager::CallFunction(const std::string& funcName, const core::Values& args) {
    if (!lua) throw core::Error("the script host has not booted");
    return lua->callFunction(funcName, args);
}

std::optional<core::Values> LuaManager::Call(const core::Values& args) {
    LuaManager* m = Instance();
    if (!m || !m->lua) return std::nullopt;
    return m->CallFunction("MainCall", args);
}

void LuaManager::DoFile(const std::string& filename) { booted().lua->doFile(filename); }

core::CallableRef LuaManager::GetFunction(const std::string& func) { return booted().lua->getFunction(func); }

void LuaManager::LuaGC() {
    if (lua) lua->collectGarbage();
}

bool LuaManager::IsCurrentSelectedInputField() { return HostServices::selectedObjectIsInputField(); }

void LuaManager::OnDestory() { CallFunction("OnExitApplication"); }

void LuaManager::Update() {
    if (!lua) return;
    MessageCenter::DealMessage();
    if (engine::Input::GetKeyUp(engine::Input::kEscape)) CallFunction("OnMenuBack");
}

void LuaManager::OnApplicationPause(bool paused) {
    if (!lua) return;
    CallFunction(paused ? "OnApplicationPause" : "OnApplicationResume");
}

void LuaManager::OnApplicationFocus(bool focused) {
    if (!lua) return;
    if (focused)
        CallFunction("OnApplicationFocus");
    else
        CallFunction("OnApplicationDisFocus", {core::Value(IsCurrentSelectedInputField())});
}

void LuaManager::OnDestroy() {
    if (Instance() == this) instanceRef = core::ObjectRef();
}

namespace {
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<LuaManager>(r, "LuaManager")
        .base<engine::Behaviour>()
        .constructor<>()
        .reflectionOnly()
        .staticProperty("Instance", +[]() { return LuaManager::Instance(); })
        .staticMethod("Call", &LuaManager::Call)
        .staticMethod("DoFile", &LuaManager::DoFile)
        .staticMethod("GetFunction", &LuaManager::GetFunction)
        .method("CallFunction", &LuaManager::CallFunction)
        .method("LuaGC", &LuaManager::LuaGC)
        .method("IsCurrentSelectedInputField", &LuaManager::IsCurrentSelectedInputField)
        .method("OnDestory", &LuaManager::OnDestory);
});
} // namespace

} // namespace hearth::host
