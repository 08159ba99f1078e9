/*
 * Carries file changes onto the running Lua state in one pass per frame. onFrame() sorts what the
 * watcher reports into waiting scripts and waiting bundles, holds both until the script host is
 * up, then compiles, packs, reloads scripts and closes bundles, in that order. Packing comes
 * before the last two steps because the bundles they deal with come from the package it writes.
 * Names leave the waiting sets only in those two steps, so a failed compile or pack keeps them for
 * a later attempt.
 */
#include "app/watch/LiveReload.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/ShellBundles.h"
#include "bridge/ChunkCheck.h"
#include "bridge/LuaState.h"
#include "core/Error.h"
#include "core/Log.h"
#include "engine/asset/Bundle.h"
#include "engine/asset/Package.h"
#include "engine/asset/Packer.h"
#include "engine/platform/Application.h"
#include "host/LuaLoader.h"
#include "host/LuaManager.h"

namespace hearth::app {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string listed(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

std::string packageAssets() { return engine::Application::packagePath() + std::string(engine::Package::kAssetsMarker); }

// The bundles open from `path`, the running package's copy of one bundle.
std::vector<std::shared_ptr<engine::Bundle>> openFrom(const std::string& path) {
    std::vector<std::shared_ptr<engine::Bundle>> found;
    for (auto& b : engine::Bundle::openBundles())
        if (b->path() == path) found.push_back(b);
    return found;
}

} // namespace

// The check runs inside the initializer, so a wrong folder throws before the watcher opens
// anything.
LiveReload::LiveReload(const std::string& sourceDir) : watcher_([&] {
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(sourceDir) / "game.json", ec))
        throw core::Error("--watch needs a game source folder (a folder with game.json), not " + sourceDir);
    return sourceDir;
}()) {}

void LiveReload::onFrame() {
    bool freshScripts = false, freshBundles = false;
    for (const std::string& changed : watcher_.changes()) {
        const fs::path p(changed);
        auto step = p.begin();
        const std::string top = step->string();
        if (top == "lua") {
            scripts_.insert(changed);
            freshScripts = true;
        } else if (top == "bundles" && std::distance(p.begin(), p.end()) >= 3) {
            // bundles/UI/title.png is filed under "ui", the name closeBundles() builds the bundle
            // path from; bundles/notes.txt has only two steps and is ignored.
            bundles_[lower((++step)->string())].insert(changed); // a file inside a bundle's folder
            freshBundles = true;
        }
    }
    // A new script change makes the whole waiting set compile again, since the correction may be
    // in it; a bundle change alone does not.
    if (freshScripts) scriptsBroken_ = false;
    // Changes waiting for a fix (a script that does not compile) are looked at again only with new ones.
    if (!freshScripts && !freshBundles && !waitingForBoot_) return;
    host::LuaManager* manager = host::LuaManager::Instance();
    // While this stays true, later frames without changes get past the early return above, so
    // changes made before the boot are not stranded.
    waitingForBoot_ = !manager || !manager->lua || !host::LuaManager::loader;
    if (waitingForBoot_) return;

    // A broken script is reported once; it is compiled again when a script changes next.
    bool scriptsReady = false;
    if (!scripts_.empty() && !scriptsBroken_) {
        scriptsReady = scriptsCompile();
        scriptsBroken_ = !scriptsReady;
    }
    if (!scriptsReady && bundles_.empty()) return;
    // After a failed pack both sets stay filled, but without a fresh change the next frame returns
    // early, so the pack is not tried again every frame.
    if (!repack()) return;
    if (scriptsReady) reloadScripts();
    closeBundles();
}

bool LiveReload::scriptsCompile() const {
    bool ok = true;
    lua_State* L = host::LuaManager::State().handle();
    for (const std::string& script : scripts_) {
        const fs::path file = fs::path(watcher_.sourceDir()) / script;
        std::error_code ec;
        // A deleted script has nothing to compile and passes, so a deletion still leads to a pack
        // and a reload.
        if (lower(file.extension().string()) != ".lua" || !fs::is_regular_file(file, ec)) continue;
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            core::Log::error("watch: cannot read " + file.string() + "; the running version is kept");
            ok = false;
        } else if (auto error = bridge::compileError(L, bytes, script)) {
            core::Log::error("watch: " + script + " has an error; the running version is kept: " + *error);
            ok = false;
        }
    }
    return ok;
}

bool LiveReload::repack() const {
    try {
        const std::string path = engine::packageCached(watcher_.sourceDir(), shellPackageOptions());
        std::error_code ec;
        // Compares the files themselves, so two spellings of one path match; an error while
        // comparing gives false and counts as a different package.
        if (!fs::equivalent(path, engine::Application::packagePath(), ec)) {
            core::Log::error("watch: " + watcher_.sourceDir() + " was packed into " + path + ", not into the running package " +
                             engine::Application::packagePath() + "; nothing is reloaded");
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        core::Log::error(std::string("watch: cannot pack ") + watcher_.sourceDir() + " again; the running version is kept: " + e.what());
        return false;
    }
}

void LiveReload::reloadScripts() {
    host::LuaLoader& loader = *host::LuaManager::loader;
    const std::string path = packageAssets() + "lua.bundle";
    // The old bundles are picked out before the new one is added: both have the same path, and a
    // later search could not tell them apart.
    const auto old = openFrom(path);
    loader.AddSearchBundle(path);
    for (const auto& b : old) b->unload(true);
    const std::vector<std::string> names = loader.loaded();
    loader.Reload();
    std::string order;
    for (const std::string& n : names) order += (order.empty() ? "" : ", ") + n;
    core::Log::info("watch: " + listed(scripts_) + " changed: reloaded the scripts " + (order.empty() ? "(none recorded)" : order));
    scripts_.clear();
}

void LiveReload::closeBundles() {
    for (const auto& [name, files] : bundles_) {
        for (const auto& b : openFrom(packageAssets() + name + ".bundle")) b->unload(false);
        core::Log::info("watch: " + listed(files) + " changed: bundle " + name + " is read again at its next load");
    }
    bundles_.clear();
}

} // namespace hearth::app
