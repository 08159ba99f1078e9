#pragma once
// The asset bundle service's test fixture: a scratch application package (pkg/assets/*.bundle) and a
// download folder, the two bundle roots pointing at them, player preferences in the scratch folder, a
// behaviour of its own that runs the service's routines, and the log lines of the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Callable.h"
#include "core/Log.h"
#include "core/Value.h"
#include "engine/asset/Bundle.h"
#include "engine/asset/BundleManifest.h"
#include "engine/asset/Package.h"
#include "engine/asset/PackerArchive.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Engine.h"
#include "engine/object/MainQueue.h"
#include "engine/platform/Application.h"
#include "engine/platform/Preferences.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "host/AppInfo.h"
#include "res/bundles/ResourceManager.h"
#include "res/util/Util.h"

namespace restest {

namespace fs = std::filesystem;
using namespace hearth;
using res::ResourceManager;
using Entries = std::map<std::string, std::string>;

// The behaviour the tests give the service for its routines.
class RoutineHost : public engine::Behaviour {};

// A callback that records every call's arguments.
struct Recorded {
    std::vector<core::Values> calls;
    core::CallableRef fn = std::make_shared<core::NativeCallable>([this](const core::Values& args) {
        calls.push_back(args);
        return core::Values{};
    });
    // The one list argument of the last call.
    const core::Values& list() const { return calls.back().at(0).asArray(); }
};

class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::instance().reset();
        ResourceManager::resetForTests();
        core::Log::setStderr(false);
        sink_ = core::Log::addSink([this](core::LogLevel level, std::string_view line) {
            (level == core::LogLevel::Info ? infos : problems).emplace_back(line);
        });
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        dir = fs::temp_directory_path() / ("hearth-resources-" + std::to_string(::getpid())) / name;
        fs::remove_all(dir);
        fs::create_directories(dir / "pkg" / "assets");
        fs::create_directories(dir / "downloads");
        engine::Application::setPackagePath((dir / "pkg").string());
        res::Util::localBundlesPath = (dir / "pkg").string() + "!assets/";
        res::Util::bundlesPath = (dir / "downloads").string() + "/";
        engine::Preferences::open((dir / "data").string());
        hostObject = engine::SceneObject::New("ResourceRoutines");
        host = hostObject->AddComponent<RoutineHost>();
        // Like the script host manager's object, it survives scene loads (a single load would stop its routines).
        engine::SceneManager::KeepAcrossScenes(hostObject);
        ResourceManager::SetRoutineHost(host);
    }

    void TearDown() override {
        ResourceManager::resetForTests();
        // Opens still queued finish into the reset state, before the next test's frames.
        while (!engine::MainQueue::empty()) engine::MainQueue::runPending();
        engine::Engine::instance().reset();
        core::Log::removeSink(sink_);
        core::Log::setStderr(true);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    static void writeBundle(const fs::path& file, const Entries& entries) {
        engine::PackerArchive archive;
        for (const auto& [entry, bytes] : entries) archive.addBytes(entry, bytes, entry);
        archive.write(file.string());
    }
    // A bundle of the application package.
    void packaged(const std::string& name, const Entries& entries) { writeBundle(dir / "pkg" / "assets" / (name + ".bundle"), entries); }
    // A downloaded bundle, under bundlesPath.
    void downloaded(const std::string& name, const Entries& entries) { writeBundle(dir / "downloads" / (name + ".bundle"), entries); }
    // The dependency manifest in the package: bundle name -> dependency names (file names are made here).
    void manifest(const std::vector<std::pair<std::string, std::vector<std::string>>>& deps) {
        engine::BundleManifest::Listing listing;
        for (const auto& [name, list] : deps) {
            std::vector<std::string> files;
            for (const auto& d : list) files.push_back(d.find('.') == std::string::npos ? d + ".bundle" : d);
            listing.emplace_back(name + ".bundle", files);
        }
        packaged("bundles", {{engine::BundleManifest::kEntryName, engine::BundleManifest::toJson(listing)}});
    }
    // A bundle holding one text asset per name: assets/<bundle>/<name>.txt.
    void texts(const std::string& bundle, const std::vector<std::string>& names) {
        Entries entries;
        for (const auto& n : names) entries["assets/" + bundle + "/" + n + ".txt"] = bundle + ":" + n;
        packaged(bundle, entries);
    }

    // The open bundles in the order they were opened, the manifest's own bundle left out; a downloaded one
    // is marked "dl:".
    std::vector<std::string> opened() const {
        std::vector<std::string> names;
        const std::string downloads = (dir / "downloads").string();
        for (const auto& b : engine::Bundle::openBundles()) {
            const std::string stem = engine::lowerStem(b->path());
            if (stem == ResourceManager::kManifestBundle) continue;
            names.push_back((b->path().rfind(downloads, 0) == 0 ? "dl:" : "") + stem);
        }
        return names;
    }
    std::size_t openCount() const { return engine::Bundle::openBundles().size(); }

    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine::Engine::instance().tick(0.02);
    }
    // Frames until `done` holds, at most `limit`; the number taken.
    template <class F> static int ticksUntil(F done, int limit = 50) {
        int n = 0;
        while (!done() && n < limit) {
            tick();
            ++n;
        }
        return n;
    }

    bool logged(const std::vector<std::string>& lines, const std::string& part) const {
        for (const auto& l : lines) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }

    fs::path dir;
    engine::SceneObject* hostObject = nullptr;
    RoutineHost* host = nullptr;
    std::vector<std::string> infos, problems;

private:
    int sink_ = 0;
};

} // namespace restest
