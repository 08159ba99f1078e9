#include "res/image/ImageUpDownLoader.h"

#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>

#include "core/Error.h"
#include "engine/asset/Bundle.h"
#include "engine/asset/Texture.h"
#include "engine/object/AsyncOperation.h"
#include "engine/platform/Application.h"
#include "engine/ui/RawImage.h"
#include "host/HostServices.h"
#include "res/http/HttpTransport.h"
#include "res/image/ImageUpDownLoaderAnswer.h"
#include "res/image/ImageUpDownLoaderFiles.h"
#include "res/util/Util.h"

namespace hearth::res {

namespace {

core::ObjectRef& instanceRef() {
    static core::ObjectRef ref;
    return ref;
}

// One HTTP request a routine waits for. The routine's frame owns it: when the routine ends, normally or because
// its component went, a request still running is cancelled ("released"), and its late completion only fills
// this shared state, which nobody reads any more.
class AwaitedRequest {
public:
    AwaitedRequest() = default;
    AwaitedRequest(const AwaitedRequest&) = delete;
    AwaitedRequest& operator=(const AwaitedRequest&) = delete;
    ~AwaitedRequest() {
        if (started_ && !state_->done->isDone()) HttpTransport::current().cancel(id_);
    }

    // Starts the request through `start` (fetchPicture or uploadForm); an address the transport refuses
    // completes at once as an error carrying the reason.
    template <class Start> void begin(Start start) {
        auto state = state_;
        try {
            id_ = start([state](HttpResponse& r) {
                state->response = std::move(r);
                state->done->complete();
            });
            started_ = true;
        } catch (const std::exception& e) {
            state_->response.state = HttpState::Error;
            state_->response.error = e.what();
            state_->done->complete();
        }
    }
    const std::shared_ptr<engine::AsyncOperation>& done() const { return state_->done; }
    HttpResponse& response() { return state_->response; }

private:
    struct State {
        std::shared_ptr<engine::AsyncOperation> done = std::make_shared<engine::AsyncOperation>();
        HttpResponse response;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    HttpRequestId id_ = 0;
    bool started_ = false;
};

// The error text of a request that did not bring a usable answer: the transport's own for failures, the
// status line for an answer outside 2xx.
std::string failureText(const HttpResponse& r) {
    if (!r.finished()) return r.error.empty() ? httpStateName(r.state) : r.error;
    std::string text = "HTTP " + std::to_string(r.status);
    if (!r.statusMessage.empty()) text += " " + r.statusMessage;
    return text;
}

void show(const core::ObjectRef& target, const std::shared_ptr<engine::Texture>& texture, bool isNativeSize) {
    auto* raw = target.as<engine::RawImage>();
    if (!raw) return; // the widget went while its picture loaded
    raw->setTexture(texture);
    if (isNativeSize) raw->SetNativeSize();
}

// An address as log lines show it: without credentials, query and fragment, which may carry tokens. A name
// that is no address at all (a relative name with no prefix) is shown as it is.
std::string shown(const std::string& url) {
    std::string redacted = HttpTransport::redactUrl(url);
    return redacted == "(malformed address)" ? url : redacted;
}

core::ObjectRef refOf(engine::RawImage* raw) {
    if (!raw) return {};
    return core::ObjectRef(raw->shared_from_this());
}

} // namespace

// ---- instance and life cycle ----

ImageUpDownLoader* ImageUpDownLoader::instance() { return instanceRef().as<ImageUpDownLoader>(); }

void ImageUpDownLoader::setInstance(ImageUpDownLoader* loader) {
    instanceRef() = loader ? core::ObjectRef(loader->shared_from_this()) : core::ObjectRef();
}

void ImageUpDownLoader::Awake() {
    setInstance(this);
    const std::string data = engine::Application::persistentDataPath();
    imageCachePath = data + "/ImageCache/";
    headCachePath = data + "/HeadCache/";
    // CreateDirectory makes the folder that holds a path: with the trailing slash, the cache folder itself.
    Util::CreateDirectory(imageCachePath);
    Util::CreateDirectory(headCachePath);
}

void ImageUpDownLoader::OnDestroy() { ClearAllCache(); }

// ---- addresses ----

std::string ImageUpDownLoader::GetImageUrl(const std::string& imageName) {
    std::string url = imageName;
    for (const auto& [escape, plain] : {std::pair{"\\u0026", "&"}, std::pair{"\\u003c", "<"}, std::pair{"\\u003e", ">"}}) {
        const std::string from = escape;
        for (std::size_t at = url.find(from); at != std::string::npos; at = url.find(from, at + 1))
            url.replace(at, from.size(), plain);
    }
    if (url.rfind("http:", 0) != 0 && url.rfind("https:", 0) != 0) return download_url + url;
    return url;
}

// ---- showing pictures ----

void ImageUpDownLoader::SetImageAsync(engine::RawImage* raw, const std::string& imageName, bool isNativeSize) {
    startLoad(raw, GetImageUrl(imageName), false, isNativeSize);
}

void ImageUpDownLoader::SetHeadAsync(engine::RawImage* raw, const std::string& imageName, bool isNativeSize) {
    if (raw) {
        raw->setTexture(headPlaceHolder);
        if (isNativeSize) raw->SetNativeSize();
    }
    startLoad(raw, GetImageUrl(imageName), true, isNativeSize);
}

void ImageUpDownLoader::startLoad(engine::RawImage* raw, const std::string& url, bool head, bool isNativeSize) {
    const std::string file = (head ? headCachePath : imageCachePath) + Util::GetHash(url);
    if (Util::HasFile(file))
        StartRoutine(LocalLoadImageCo(refOf(raw), url, head, isNativeSize));
    else
        StartRoutine(DownloadImageCo(refOf(raw), url, head, isNativeSize));
}

engine::Routine ImageUpDownLoader::DownloadImageCo(core::ObjectRef raw, std::string url, bool head, bool isNativeSize) {
    AwaitedRequest request;
    request.begin([&](HttpCompletion done) { return HttpTransport::current().fetchPicture(url, std::move(done)); });
    co_await request.done();
    HttpResponse& r = request.response();
    const std::string where = "; url:" + shown(url);
    if (!r.succeeded()) {
        Util::LogError("DownloadImage error:" + failureText(r) + where);
        co_return;
    }
    std::shared_ptr<engine::Texture> texture = engine::Texture::decode(r.body);
    // An answer that is no picture leaves the widget and the caches as they were, without a word: only a
    // failed request is logged.
    if (!texture) co_return;
    show(raw, texture, isNativeSize);
    try {
        SaveImage(*texture, Util::GetHash(url), head);
    } catch (const std::exception& e) {
        // A full disk costs the next run a download; this run still shows and keeps the picture.
        Util::LogError("SaveImage error:" + std::string(e.what()) + where);
    }
    (head ? headTextureCache : imageTextureCache)[url] = texture;
}

engine::Routine ImageUpDownLoader::LocalLoadImageCo(core::ObjectRef raw, std::string url, bool head, bool isNativeSize) {
    TextureCache& cache = head ? headTextureCache : imageTextureCache;
    const std::string& folder = head ? headCachePath : imageCachePath;
    const std::string address = std::string(ImageUpDownLoaderFiles::kFilePrefix) + folder + Util::GetHash(url);
    if (auto hit = cache.find(url); hit != cache.end()) {
        show(raw, hit->second, isNativeSize);
        co_return;
    }
    // A file request completes in a later frame, as a web request does: the call that asked returns first.
    co_await engine::nextFrame();
    std::string error;
    std::shared_ptr<engine::Texture> texture = ImageUpDownLoaderFiles::load(address, &error);
    if (!texture) {
        Util::LogError("Load Local Image error:" + error + "; url:" + shown(url));
        co_return;
    }
    show(raw, texture, isNativeSize);
    cache[url] = texture;
}

// ---- the disk cache ----

void ImageUpDownLoader::SaveImage(const engine::Texture& texture2D, const std::string& name, bool head) {
    const std::string path = (head ? headCachePath : imageCachePath) + name;
    const std::string bytes = head ? texture2D.encodeJpg(75) : texture2D.encodePng();
    Util::WriteBytes(path, core::Bytes{bytes});
}

void ImageUpDownLoader::ClearAllCache() {
    ClearCache(imageTextureCache);
    ClearCache(headTextureCache);
    // Host objects are reference counted and go as the last holder lets them go; what is left to ask for is
    // the release of the loaded assets nothing references any more.
    engine::Bundle::unloadUnusedAssets();
}

void ImageUpDownLoader::ClearCache(TextureCache& cache) {
    if (!cache.empty()) cache.clear();
}

bool ImageUpDownLoader::InCache(const std::string& name, const TextureCache& cache) {
    for (const auto& entry : cache)
        if (Util::GetHash(entry.first) == name) return true;
    return false;
}

void ImageUpDownLoader::ClearFile(const std::string& path, const TextureCache& cache) {
    std::vector<std::string> keys;
    keys.reserve(cache.size());
    for (const auto& entry : cache) keys.push_back(entry.first);
    clearFolderKeeping(path, keys);
}

void ImageUpDownLoader::clearFolderKeeping(const std::string& folder, const std::vector<std::string>& keys) {
    ImageUpDownLoaderFiles::deleteAllBut(folder, ImageUpDownLoaderFiles::hashesOf(keys));
}

void ImageUpDownLoader::DeleteAllFiles(core::CallableRef luaFuc) {
    std::vector<std::string> imageKeys, headKeys;
    for (const auto& entry : imageTextureCache) imageKeys.push_back(entry.first);
    for (const auto& entry : headTextureCache) headKeys.push_back(entry.first);
    StartRoutine(DeleteAllFilesCo(std::move(imageKeys), std::move(headKeys), std::move(luaFuc)));
}

engine::Routine ImageUpDownLoader::DeleteAllFilesCo(std::vector<std::string> imageKeys, std::vector<std::string> headKeys,
                                                    core::CallableRef luaFuc) {
    // The worker sees only copies: the keys taken above and the two folder paths as they are now. The
    // callback stays here, on the main thread, so a script function is never touched (nor released) elsewhere.
    struct Pass {
        std::atomic<bool> finished{false};
        std::string error; // written before `finished`
    };
    auto pass = std::make_shared<Pass>();
    auto work = [pass, imageFolder = imageCachePath, headFolder = headCachePath, imageKeys = std::move(imageKeys),
                 headKeys = std::move(headKeys)] {
        try {
            clearFolderKeeping(imageFolder, imageKeys);
            clearFolderKeeping(headFolder, headKeys);
        } catch (const std::exception& e) {
            pass->error = e.what();
            if (pass->error.empty()) pass->error = "unknown error";
        } catch (...) {
            pass->error = "unknown error";
        }
        pass->finished.store(true, std::memory_order_release);
    };
    try {
        std::thread(work).detach();
    } catch (const std::system_error&) {
        work(); // no thread to be had: the pass runs here rather than never
    }
    // At least one frame even when the pass was quick: the caller hears back after its call, never inside it.
    do {
        co_await engine::nextFrame();
    } while (!pass->finished.load(std::memory_order_acquire));
    if (!pass->error.empty()) {
        Util::LogError("DeleteAllFiles error:" + pass->error);
        co_return;
    }
    core::CallableRef callback = std::move(luaFuc);
    luaFuc = nullptr;
    if (callback) callback->call();
}

// ---- upload ----

void ImageUpDownLoader::UploadImage(const std::string& imageName) {
    Util::Log("Upload Image");
    if (!Util::HasFile(headCachePath + imageName)) return;
    Util::Log("Upload Image File :" + imageName);
    StartRoutine(UploadImageCo(headCachePath, imageName));
}

engine::Routine ImageUpDownLoader::UploadImageCo(std::string cachePath, std::string imageName) {
    Util::Log("Upload Image Co");
    co_await engine::nextFrame(); // the file request, like a web request, completes in a later frame
    std::string error;
    std::shared_ptr<engine::Texture> picture =
        ImageUpDownLoaderFiles::load(std::string(ImageUpDownLoaderFiles::kFilePrefix) + cachePath + imageName, &error);
    if (!picture) {
        Util::Log("upload image load err");
        co_return;
    }
    Util::Log("UploadImageCo Start");
    HttpFormPart part;
    part.name = "image";
    part.fileName = Util::userId + "_" + imageName;
    part.contentType = "image/jpeg";
    try {
        part.data = picture->encodeJpg(75);
    } catch (const std::exception&) {
        Util::Log("upload image load err");
        co_return;
    }
    AwaitedRequest request;
    const std::string url = upload_url;
    request.begin([&](HttpCompletion done) {
        return HttpTransport::current().uploadForm(url, {std::move(part)}, std::move(done));
    });
    Util::Log("upload image url: " + shown(url));
    co_await request.done();
    HttpResponse& r = request.response();
    if (!r.succeeded()) {
        Util::Log("upload image upload err");
        co_return;
    }
    // The log line shows the start of a long answer; the parser reads all of it.
    constexpr std::size_t kShown = 4096;
    const std::string shown = r.body.size() > kShown ? Util::ToValidUtf8(r.body.substr(0, kShown)) + "..." : Util::ToValidUtf8(r.body);
    Util::Log("Upload Image result" + shown);
    const std::optional<std::string> name = ImageUpDownLoaderAnswer::imageName(r.body);
    if (!name) co_return; // any other answer tells the scripts nothing
    host::HostServices::callFunction("UploadImageSuccess", {core::Value(*name)});
}

} // namespace hearth::res
