#pragma once
// The image cache's test fixture: a clean engine whose frames pump the HTTP transport, a scratch data
// directory, the local HTTP peer (one per test suite), the component on a scene object, a raw-image widget,
// and the log lines of the test.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../HttpPeerTestSupport.h"
#include "engine/asset/Texture.h"
#include "engine/asset/ValueConversions.h"
#include "engine/object/Engine.h"
#include "engine/object/LifeCycle.h"
#include "engine/platform/Application.h"
#include "engine/scene/RectTransform.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RawImage.h"
#include "host/HostServices.h"
#include "host/MessageCenter.h"
#include "res/http/CurlTransport.h"
#include "res/http/HttpTransport.h"
#include "res/image/ImageUpDownLoader.h"
#include "res/util/Util.h"

namespace imagetest {

namespace fs = std::filesystem;
using namespace hearth;
using hearth::testing::http::HttpTransportPeer;
using hearth::testing::http::LogRecorder;
using hearth::testing::http::TempFolder;
using res::ImageUpDownLoader;

class ImageCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { peer_ = new HttpTransportPeer(); }
    static void TearDownTestSuite() {
        delete peer_;
        peer_ = nullptr;
    }

    void SetUp() override {
        engine::Engine::instance().reset();
        host::MessageCenter::resetForTests();
        core::Log::setStderr(false);
        res::HttpTransport::configure(res::HttpTransportSettings{});
        res::HttpTransport::install(std::make_unique<res::CurlTransport>());
        engine::Engine::instance().addHook(engine::Engine::Phase::TransportPump,
                                           [] { res::HttpTransport::Pump(std::chrono::milliseconds(2)); });
        engine::Application::setDataDirectory(data.path().string());
        ImageUpDownLoader::upload_url.clear();
        ImageUpDownLoader::download_url.clear();
        scriptCall = host::HostServices::callFunction;
        res::Util::userId.clear();
        loader = engine::SceneObject::New("Images")->AddComponent<ImageUpDownLoader>();
        raw = newWidget("Picture");
    }

    void TearDown() override {
        host::HostServices::callFunction = scriptCall;
        engine::Engine::instance().reset();
        res::HttpTransport::install(nullptr);
        core::Log::setStderr(true);
    }

    static engine::RawImage* newWidget(const std::string& name) {
        auto* widget = engine::SceneObject::New(name)->AddComponent<engine::RawImage>();
        engine::ensureRectTransform(*widget);
        return widget;
    }

    static std::string url(const std::string& path) { return peer_->url(path); }
    static int port() { return peer_->port; }

    static void frame() { engine::Engine::instance().tick(0.02); }
    // Frames until `done` holds, for at most 20 seconds of real time; false then.
    static bool framesUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            frame();
            if (done()) return true;
        }
        return false;
    }
    // Frames until no HTTP request is left running and no frame's work is waiting.
    static bool framesUntilIdle() {
        return framesUntil([] { return res::HttpTransport::current().pending() == 0; }) && (frame(), frame(), true);
    }

    static std::string imageFile(const std::string& address) { return ImageUpDownLoader::imageCachePath + res::Util::GetHash(address); }
    static std::string headFile(const std::string& address) { return ImageUpDownLoader::headCachePath + res::Util::GetHash(address); }
    static bool isPng(const std::string& bytes) { return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0; }
    static bool isJpeg(const std::string& bytes) { return bytes.rfind("\xff\xd8", 0) == 0; }
    static std::string read(const std::string& path) { return hearth::testing::http::readFile(path); }
    static void write(const std::string& path, const std::string& bytes) {
        fs::create_directories(fs::path(path).parent_path());
        hearth::testing::http::writeFile(path, bytes);
    }

    // A small texture to tell apart from what downloads bring.
    static std::shared_ptr<engine::Texture> marker(int w = 2, int h = 2) { return std::make_shared<engine::Texture>(w, h); }

    TempFolder data;
    LogRecorder log;
    ImageUpDownLoader* loader = nullptr;
    engine::RawImage* raw = nullptr;
    host::HostServices::ScriptCall scriptCall; // the script side before the test, put back after it

private:
    static inline HttpTransportPeer* peer_ = nullptr;
};

} // namespace imagetest
