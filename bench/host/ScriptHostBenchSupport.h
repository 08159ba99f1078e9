#pragma once
// Boots the script host once per benchmark program, as a game does: a package built from a small game whose
// Main.lua is `mainLua`, then the manager's scene object. The Lua state of the booted manager is returned.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/ShellBundles.h"
#include "bridge/LuaState.h"
#include "core/Error.h"
#include "engine/asset/Package.h"
#include "engine/asset/Packer.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneObject.h"
#include "host/LuaManager.h"

namespace hearth::bench {

inline bridge::LuaState& bootScriptHost(const std::string& name, const char* mainLua) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("hearth_" + name + "_" + std::to_string(::getpid()));
    fs::create_directories(dir / "lua");
    std::ofstream(dir / "game.json", std::ios::binary)
        << R"({ "name": ")" << name << R"(", "version": "1", "bundles": {} })";
    std::ofstream(dir / "lua" / "Main.lua", std::ios::binary) << mainLua;
    const std::string packagePath = engine::packageCached(dir.string(), app::shellPackageOptions());
    static std::shared_ptr<engine::Package> package = engine::Package::open(packagePath);
    if (!package) throw core::Error("cannot open the benchmark's package " + packagePath);
    engine::Application::setPackagePath(package->dataPath());
    engine::SceneObject::New("LuaManager")->AddComponent<host::LuaManager>();
    host::LuaManager* manager = host::LuaManager::Instance();
    if (!manager || !manager->lua) throw core::Error("the script host did not boot");
    fs::remove_all(dir);
    return *manager->lua;
}

} // namespace hearth::bench
