// The asset bundle service's asynchronous side: the bundle, asset and scene routines, and the behaviour they
// run on.
#include "core/Error.h"
#include "core/Log.h"
#include "engine/asset/Bundle.h"
#include "engine/asset/Package.h"
#include "engine/object/Behaviour.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "host/LuaManager.h"
#include "res/bundles/ResourceManager.h"
#include "res/bundles/ResourceManagerState.h"
#include "res/util/Util.h"

namespace hearth::res {

using State = ResourceManagerState;

void ResourceManager::SetRoutineHost(engine::Behaviour* behaviour) {
    State& s = State::instance();
    s.routineHost = behaviour ? core::ObjectRef(behaviour->shared_from_this()) : core::ObjectRef();
    s.routineHostSet = behaviour != nullptr;
}

engine::Behaviour* ResourceManager::RoutineHost() {
    const State& s = State::instance();
    // A behaviour that was named and is gone stays gone: its routines stopped with it, and new ones must not
    // quietly move elsewhere.
    if (s.routineHostSet) return s.routineHost.as<engine::Behaviour>();
    return host::LuaManager::Instance();
}

void ResourceManager::startRoutine(engine::Routine routine) {
    engine::Behaviour* host = RoutineHost();
    if (!host)
        throw core::Error("ResourceManager: no behaviour runs its routines (the script host has not booted, or the "
                          "behaviour it was given was destroyed)");
    host->StartRoutine(std::move(routine));
}

void ResourceManager::LoadBundlesAsync(std::vector<std::string> bundleNameList, core::CallableRef callback) {
    startRoutine(LoadBundlesCo(std::move(bundleNameList), std::move(callback)));
}

void ResourceManager::LoadAssetsAsync(const std::string& bundleName, std::vector<std::string> assetNameList,
                                      core::CallableRef callback) {
    startRoutine(LoadAssetsCo(engine::toLower(bundleName), std::move(assetNameList), std::move(callback)));
}

engine::Routine ResourceManager::LoadBundlesCo(std::vector<std::string> bundleNameList, core::CallableRef callback) {
    State& s = State::instance();
    core::Values list;
    list.reserve(bundleNameList.size());
    for (const std::string& name : bundleNameList) {
        if (auto hit = s.bundle(name)) {
            list.push_back(State::listEntry(*hit));
            continue;
        }
        // Checked at every level, not once at the top: the caches may change while a routine waits.
        if (auto cycle = s.findCycle(name)) {
            Util::LogError(State::cycleMessage(name, *cycle));
            list.emplace_back();
            continue;
        }
        // Without a manifest there is nothing to open first, and the bundle opens on its own.
        if (auto deps = GetDependencies(name); deps && !deps->empty()) co_await LoadBundlesCo(std::move(*deps), nullptr);
        // Another load may have cached the bundle while the dependencies opened; it is not opened twice.
        if (auto hit = s.bundle(name)) {
            list.push_back(State::listEntry(*hit));
            continue;
        }
        std::shared_ptr<State::Opening> opening = s.openAsync(name);
        co_await opening->request;
        list.push_back(State::listEntry(opening->result));
    }
    if (callback) callback->call(core::Values{core::Value(std::move(list))});
}

engine::Routine ResourceManager::LoadAssetsCo(std::string bundleName, std::vector<std::string> assetNameList,
                                              core::CallableRef callback) {
    State& s = State::instance();
    core::Values list;
    list.reserve(assetNameList.size());
    for (const std::string& assetName : assetNameList) {
        const std::string key = bundleName + "/" + assetName;
        if (const State::AssetEntry* hit = s.asset(key)) {
            list.push_back(State::listEntry(hit->asset));
            continue;
        }
        if (!s.bundle(bundleName)) {
            std::vector<std::string> one{bundleName};
            co_await LoadBundlesCo(std::move(one), nullptr);
        }
        auto entry = s.bundle(bundleName);
        BundlePtr bundle = entry ? *entry : nullptr;
        if (!bundle) {
            // No bundle: an empty entry in the list, and nothing remembered (a later call tries again).
            list.emplace_back();
            continue;
        }
        auto request = bundle->loadAssetAsync(engine::toLower(assetName));
        co_await request;
        if (!bundle->isOpen()) {
            // Closed while the asset loaded: the empty answer says nothing about the bundle's contents.
            list.emplace_back();
            continue;
        }
        s.storeAsset(key, request->asset(), bundle);
        list.push_back(State::listEntry(request->asset()));
    }
    if (callback) callback->call(core::Values{core::Value(std::move(list))});
}

void ResourceManager::LoadSceneAsync(const std::string& sceneName, const std::string& bundleName, bool setActive,
                                     core::CallableRef callback) {
    startScene(sceneName, bundleName, setActive, false, std::move(callback));
}

void ResourceManager::LoadSceneAdditiveAsync(const std::string& sceneName, const std::string& bundleName,
                                             bool setActive, core::CallableRef callback) {
    startScene(sceneName, bundleName, setActive, true, std::move(callback));
}

void ResourceManager::startScene(const std::string& sceneName, const std::string& bundleName, bool setActive,
                                 bool isAdditive, core::CallableRef callback) {
    // The scene routine starts from the bundle routine's callback, once the bundle (and so the scene) is there.
    auto whenOpen = std::make_shared<core::NativeCallable>(
        [sceneName, setActive, isAdditive, callback](const core::Values&) -> core::Values {
            startRoutine(LoadSceneAsyncCo(sceneName, setActive, isAdditive, callback));
            return {};
        });
    startRoutine(LoadBundlesCo({bundleName}, std::move(whenOpen)));
}

engine::Routine ResourceManager::LoadSceneAsyncCo(std::string sceneName, bool setActive, bool isAdditive,
                                                  core::CallableRef callback) {
    std::shared_ptr<engine::AsyncOperation> load;
    try {
        load = engine::SceneManager::LoadSceneAsync(sceneName, isAdditive);
    } catch (const std::exception& e) {
        // No open bundle holds the scene. The caller still hears back: a loading screen waiting for this
        // callback must not wait for ever, and the log says what went wrong.
        Util::LogError(std::string("ResourceManager: ") + e.what());
    }
    if (load) co_await load;
    if (setActive && engine::SceneManager::sceneCount() > 1) {
        engine::Scene* last = engine::SceneManager::GetSceneAt(engine::SceneManager::sceneCount() - 1);
        if (last && last->name() == sceneName) {
            core::Log::info("Activating scene " + last->name());
            engine::SceneManager::SetActiveScene(last);
        }
    }
    if (callback) callback->call(core::Values{});
}

} // namespace hearth::res
