#include "app/Runner.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/ScriptLimits.h"
#include "app/ScriptedHost.h"
#include "app/ShellBundles.h"
#include "app/profile/ProfileSession.h"
#include "app/watch/LiveReload.h"
#include "app/Wiring.h"
#include "app/automation/Automation.h"
#include "app/debug/DebugSession.h"
#include "app/swarm/RunStats.h"
#include "core/Error.h"
#include "core/Log.h"
#include "engine/asset/Bundle.h"
#include "engine/asset/Package.h"
#include "engine/asset/Packer.h"
#include "engine/audio/AudioBackend.h"
#include "engine/object/Engine.h"
#include "engine/object/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/InputScript.h"
#include "engine/platform/PlatformBackend.h"
#include "engine/platform/PlatformInputSink.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Settings.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"

namespace hearth::app {

namespace fs = std::filesystem;

namespace {

// A game source folder is packed into a cached package first; a package is used as it is.
std::string resolvePackage(const std::string& game) {
    std::error_code ec;
    if (fs::is_directory(game, ec) && fs::exists(fs::path(game) / "game.json", ec))
        return engine::packageCached(game, shellPackageOptions());
    if (fs::is_directory(game, ec) && fs::is_directory(fs::path(game) / "assets", ec)) return game;
    if (fs::is_regular_file(game, ec) && fs::path(game).extension() == ".hpk") return game;
    if (!fs::exists(game, ec)) throw core::Error("no such game: " + game);
    throw core::Error(game + " is neither an application package (assets/*.bundle or a .hpk file) nor a game "
                             "source folder (game.json)");
}

void loadSettings(const engine::Package& package, const RunOptions& o) {
    engine::Settings::clear();
    engine::Settings::load(package.settingsJson(), package.dataPath() + "/settings.json");
    engine::Settings::applyEnvironment();
    for (const auto& [key, value] : o.settings) engine::Settings::set(key, value);
}

// The lua/ folder of a game source folder, where an editor's breakpoints point; empty for a package.
std::string luaSourceFolder(const std::string& game) {
    std::error_code ec;
    if (fs::is_directory(game, ec) && fs::exists(fs::path(game) / "game.json", ec))
        return fs::absolute(fs::path(game) / "lua", ec).string();
    return {};
}

// The settings' name (from game.json, a package's settings.json or --set) names the data folder: one that
// cannot be a folder of its own is refused here as game.json refuses it.
std::string gameName(const engine::Package& package) {
    if (auto name = engine::Settings::getString("name"); name && !name->empty()) {
        if (auto problem = engine::Application::gameNameProblem(*name))
            throw core::Error("the setting name names the game's data folder, so it cannot " + *problem);
        return *name;
    }
    return fs::path(package.dataPath()).stem().string();
}

bool restart = false;

} // namespace

bool restartRequested() { return restart; }

int runGame(const RunOptions& o) {
    if (!o.logFile.empty() && !core::Log::setFile(o.logFile))
        throw core::Error("cannot write the log file " + o.logFile);

    const std::string packagePath = resolvePackage(o.game);
    std::shared_ptr<engine::Package> package = engine::Package::open(packagePath);
    if (!package) throw core::Error("cannot open the package " + packagePath);
    loadSettings(*package, o);

    engine::Application::setPackagePath(package->dataPath());
    engine::Application::setGameName(gameName(*package));
    if (!o.dataDir.empty()) engine::Application::setDataDirectory(o.dataDir);
    engine::Screen::setSize(o.width, o.height);
    // The preferences open on their first use, in this data folder (made now, so a folder that cannot be made
    // still stops the run here): a game that reads none at boot does not pay for the database.
    engine::Application::persistentDataPath();
    engine::Preferences::close();

    engine::InputScript input;
    if (!o.inputFile.empty()) input = engine::InputScript::load(o.inputFile);
    ScriptedHost host;
    if (!o.hostFile.empty()) host = ScriptedHost::load(o.hostFile);

    engine::PlatformBackend::Options platformOptions;
    platformOptions.width = o.width;
    platformOptions.height = o.height;
    platformOptions.title = engine::Application::gameName();
    platformOptions.headless = o.headless;
    platformOptions.kind = o.window ? engine::PlatformBackend::Kind::Sdl : engine::PlatformBackend::Kind::Auto;
    std::unique_ptr<engine::PlatformBackend> platform = engine::PlatformBackend::choose(platformOptions);
    // Sound: SDL_mixer (on SDL's dummy driver when there is no window) unless the settings turn it off.
    engine::AudioBackend::configure(engine::AudioSettings::fromSettings(platform->hasWindow()));

    engine::Engine& engine = engine::Engine::instance();
    engine::PlatformInputSink sink;
    sink.onPause = [&engine](bool paused) { engine.pause(paused); };
    sink.onFocus = [&engine](bool focused) { engine.focus(focused); };
    sink.onQuit = [&engine](int code) { engine.requestQuit(code); };
    engine::Application::setQuitHandler([&engine](int code) { engine.requestQuit(code); });

    // A replayed session takes its input from the recording; a recorded one notes what arrives.
    std::unique_ptr<session::Session> session;
    std::unique_ptr<Automation> automation;
    if (o.automationPort) {
        const std::string token = engine::Settings::getString("automation_token", "");
        automation = std::make_unique<Automation>(*o.automationPort, token, sink);
        // The token goes to standard output only, never into the log.
        std::printf("automation: listening on 127.0.0.1:%d%s%s\n", automation->port(), token.empty() ? ", token " : "",
                    token.empty() ? automation->token().c_str() : " (token from the setting automation_token)");
        std::fflush(stdout);
    }
    engine.addHook(engine::Engine::Phase::PlatformEvents, [&] {
        if (session && session->replaying()) {
            session->deliverInput(sink);
            session->deliverHostMessages();
            return;
        }
        engine::PlatformSink& into = session ? session->inputSink(sink) : sink;
        platform->pollEvents(into);
        input.apply(engine::Time::frameCount, into, engine::Screen::height());
        host.deliver(engine::Time::frameCount);
        if (automation) automation->beginFrame();
    });
    // With a window, every frame shows what the game draws.
    if (platform->hasWindow()) engine.addHook(engine::Engine::Phase::Render, [&] { engine::Renderer::instance().presentTo(*platform); });
    wireServices(engine);
    session = wireSession(engine, o.recordFile, o.replayFile, o.dt);
    // A replay runs with no host: the session answers the call-outs from the recording.
    if (!session || !session->replaying()) {
        wireHost(engine, o.hostSocket, [&engine] {
            restart = true;
            engine.requestQuit(0);
        });
        if (session) session->wrapHost();
    }
    // Watching starts before the boot, so that no edit made meanwhile is missed.
    std::unique_ptr<LiveReload> live;
    if (o.watch) {
        live = std::make_unique<LiveReload>(o.game);
        engine.addHook(engine::Engine::Phase::PlatformEvents, [&live] { live->onFrame(); });
    }

    std::unique_ptr<ProfileSession> profile;
    if (!o.profileFile.empty()) profile = std::make_unique<ProfileSession>(o.profileFile);
    long frames = 0;
    auto finishProfile = [&] {
        if (profile) profile->finish(frames);
    };

    // The debug adapter: requests are answered between frames, and inside a frame while a script is stopped.
    std::unique_ptr<debug::DebugSession> debugSession;
    if (o.debugPort) {
        debugSession = std::make_unique<debug::DebugSession>(*o.debugPort, luaSourceFolder(o.game));
        debugSession->onTerminate = [&engine] { engine.requestQuit(0); };
        engine.addHook(engine::Engine::Phase::PlatformEvents, [&debugSession] {
            if (debugSession) debugSession->poll();
        });
        if (o.debugWait) debugSession->waitForConfiguration();
    }
    auto finished = [&debugSession](int status) {
        if (debugSession) debugSession->finish(status);
        return status;
    };

    // A script stopped in the debugger stalls its frame: no frame time limit then, as with a window.
    ScriptLimits limits(platform->hasWindow() || o.debugPort.has_value());
    limits.begin("the boot");
    const bool booted = bootScene();
    limits.end();
    if (!booted) {
        finishProfile();
        return finished(session ? session->finish(1) : 1);
    }

    const bool simulated = o.dt.has_value();
    const int fps = engine::Application::targetFrameRate() > 0 ? engine::Application::targetFrameRate() : 60;
    const auto framePeriod = std::chrono::duration<double>(1.0 / fps);
    auto last = std::chrono::steady_clock::now();
    RunStats stats(engine::Settings::getString("stats_file", ""));
    auto limitReached = [&] {
        return (o.frames && frames >= *o.frames) || (o.seconds && engine::Time::time >= *o.seconds);
    };
    while (!engine.quitRequested() && !limitReached()) {
        // Held by the automation client: its requests are served between frames, and no frame runs.
        if (automation && automation->held()) {
            automation->serveHeld();
            if (debugSession) debugSession->poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            last = std::chrono::steady_clock::now();
            continue;
        }
        double dt;
        if (automation && automation->stepping()) {
            dt = simulated ? *o.dt : 1.0 / fps;
        } else if (simulated) {
            dt = *o.dt;
        } else {
            const auto now = std::chrono::steady_clock::now();
            // A long stall (a debugger, a slow disk) counts as a quarter of a second, not as a leap.
            dt = std::min(std::chrono::duration<double>(now - last).count(), 0.25);
            last = now;
        }
        if (session) dt = session->frameTime(dt);
        limits.begin("frame " + std::to_string(engine::Time::frameCount + 1));
        engine.tick(dt);
        limits.end();
        ++frames;
        stats.afterFrame(frames);
        // Real time: wait for the next frame's moment, unless this frame was the last.
        if (!simulated && !engine.quitRequested() && !limitReached()) std::this_thread::sleep_until(last + framePeriod);
    }
    stats.finish(frames);
    finishProfile();
    const int status = engine.quitRequested() ? engine.exitCode() : 0;
    return finished(session ? session->finish(status) : status);
}

} // namespace hearth::app
