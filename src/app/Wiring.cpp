#include "app/Wiring.h"

#include "core/Log.h"
#include "core/TypeRegistry.h"
#include "engine/platform/Application.h"
#include "engine/asset/Asset.h"
#include "engine/asset/Bundle.h"
#include "engine/object/Engine.h"
#include "engine/event/EventSystem.h"
#include "engine/asset/Package.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneCatalog.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/platform/Settings.h"
#include "host/HostServices.h"
#include "net/data/TextAssetSource.h"
#include "net/data/XXTeaFile.h"
#include "res/http/HttpTransport.h"
#include "res/http/HttpTransportSettings.h"
#include "res/bundles/ResourceManager.h"
#include "res/Seams.h"
#include "ui/PointerEventListener.h"
#include "ui/UILanguage.h"
#include "net/websocket/WsTransport.h"
#include "platform/AdvertSdk.h"
#include "platform/Analytics.h"
#include "platform/SocialSdk.h"
#include "platform/PlatformHost.h"

namespace hearth::app {

void wireServices(engine::Engine& engine) {
    // The script host boots the utility service and logs through it; background routines run on the host.
    res::installSeams();
    // The script host asks the widget layer whether a text input field has the focus.
    host::HostServices::selectedObjectIsInputField = [] { return engine::EventSystem::selectedIsInputField(); };

    // The hand-written members of transforms and components load images and materials from the bundles.
    host::HostServices::loadAsset = [](const std::string& bundle, const std::string& name) {
        return res::ResourceManager::LoadAsset(bundle, name);
    };

    // "text_id" on any transform: the object's localised text.
    host::HostServices::textId = [](engine::SceneObject& o) {
        const auto* u = o.GetComponent<ui::UILanguage>();
        return u != nullptr ? u->id : 0;
    };
    host::HostServices::setTextId = [](engine::SceneObject& o, int id) {
        auto* u = o.GetComponent<ui::UILanguage>();
        if (u == nullptr) u = o.AddComponent<ui::UILanguage>();
        u->id = id;
        u->Reset();
    };

    // "onClick", "onMove" and the other pointer fields of every component: the pointer listeners.
    host::HostServices::setPointerEvent = &ui::PointerEventListener::SetField;

    // The encrypted file store's key is a build setting; without one, saving and loading fail clearly.
    net::XXTeaFile::SetKey(engine::Settings::getString("xxtea_key", ""));
    // The configuration tables and the text filter read their text assets through the asset bundle service.
    net::TextAssetSource::read = [](const std::string& bundle, const std::string& name) -> std::optional<std::string> {
        auto asset = res::ResourceManager::LoadAsset<engine::TextAsset>(bundle, name);
        if (!asset) return std::nullopt;
        return asset->text();
    };

    // HTTP requests and downloads: time-outs, caps and the CA file from the settings; completions are
    // dispatched in the frame's transport-pump phase.
    res::HttpTransport::configure(res::HttpTransportSettings::fromSettings());
    engine.addHook(engine::Engine::Phase::TransportPump, [] { res::HttpTransport::Pump(); });
    // The game connection: its settings, and its events delivered in the frame's transport-pump phase.
    net::WsTransport::configure(net::WsTransportConfig::fromSettings());
    engine.addHook(engine::Engine::Phase::TransportPump, [] { net::WsTransport::pumpAll(); });
    // Analytics events waiting in the data directory go to the collector (when one is set) in batches.
    engine.addHook(engine::Engine::Phase::TransportPump, [] { platform::Analytics::Pump(); });
    // The advert SDK's events reach the advert bridge on the main thread.
    engine.addHook(engine::Engine::Phase::TransportPump, [] { platform::AdvertSdk::Pump(); });
    // The social-login SDK's answers reach the social bridge on the main thread.
    engine.addHook(engine::Engine::Phase::TransportPump, [] { platform::SocialSdk::Pump(); });
}

void wireHost(engine::Engine& engine, const std::string& hostSocket, std::function<void()> restart) {
    platform::PlatformHost::Options options;
    options.socketPath = hostSocket;
    options.restart = std::move(restart);
    platform::PlatformHost::install(options);
    engine.addHook(engine::Engine::Phase::PlatformEvents, [] { platform::PlatformHost::pump(); });
}

std::unique_ptr<session::Session> wireSession(engine::Engine& engine, const std::string& recordFile,
                                              const std::string& replayFile, std::optional<double> dt) {
    session::Session::Options options;
    options.recordFile = recordFile;
    options.replayFile = replayFile;
    options.dt = dt;
    return session::Session::start(options, engine);
}

bool bootScene() {
    using namespace engine;
    const std::string scene = Settings::getString("boot_scene", "");
    if (!scene.empty()) {
        const std::string bundleName = toLower(Settings::getString("boot_bundle", "scenes"));
        // The boot bundle stays open for the life of the process, like every packaged bundle in use.
        static std::shared_ptr<Bundle> bootBundle;
        bootBundle = Bundle::open(Application::packagePath() + "!assets/" + bundleName + ".bundle");
        if (!bootBundle) {
            core::Log::error("boot failed: the boot bundle " + bundleName + ".bundle cannot be opened");
            return false;
        }
        if (!SceneCatalog::contains(scene)) {
            core::Log::error("boot failed: the bundle " + bundleName + ".bundle has no scene named " + scene);
            return false;
        }
        try {
            SceneManager::LoadScene(scene);
        } catch (const std::exception& e) {
            core::Log::error(std::string("boot failed: ") + e.what());
            return false;
        }
    } else {
        SceneManager::SetActiveScene(SceneManager::CreateScene("boot"));
        if (core::TypeRegistry::instance().find("LuaManager")) {
            SceneObject* manager = SceneObject::New("LuaManager");
            manager->AddComponent("LuaManager");
        }
    }
    return !host::HostServices::bootFailed;
}

} // namespace hearth::app
