#include "res/download/ThreadDownloadFile.h"

#include <filesystem>
#include <mutex>

#include "core/ClassBuilder.h"
#include "core/Error.h"
#include "res/download/DownloadClient.h"
#include "res/http/HttpTransport.h"
#include "res/util/AtomicFile.h"

namespace hearth::res {

namespace fs = std::filesystem;

// Everything the transfer thread and the main thread share. The script-facing object is a face on it, so
// the transfer never needs the object itself until its completion is delivered on the main thread.
struct ThreadDownloadFile::State {
    std::atomic<bool> isComplete{false};
    std::atomic<std::int32_t> progress{0};
    std::atomic<std::int64_t> fileSize{-1};
    std::atomic<std::int64_t> bytesReceived{0};

    mutable std::mutex textLock; // error, url, path: texts are not written whole
    std::optional<std::string> error;
    std::string url;
    std::string path;

    std::shared_ptr<DownloadClient> client;
    host::MessageFunc onProgress;
    host::MessageFunc onComplete;

    std::mutex faceLock;
    ThreadDownloadFile* face = nullptr; // the scripts' object while it lives (main thread only reads it)

    // Main thread: the object to hand to onComplete; the scripts' own one while they hold it.
    static std::shared_ptr<ThreadDownloadFile> faceOf(const std::shared_ptr<State>& state) {
        {
            std::lock_guard lock(state->faceLock);
            if (state->face)
                if (auto alive = std::static_pointer_cast<ThreadDownloadFile>(state->face->weak_from_this().lock()))
                    return alive;
        }
        return std::shared_ptr<ThreadDownloadFile>(new ThreadDownloadFile(state));
    }
};

namespace {

// Until the utility service's file helpers land, the download does its own file work here: the folder
// (Util::CreateDirectory), the check (Util::HasFile) and the replacement (Util::RenameFile).
void makeFolderFor(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) return;
    std::error_code ec;
    fs::create_directories(parent, ec); // a failure shows as the transfer's "cannot write" error
}

// Replaces `path` by the flushed `temp` in one step (res/util/AtomicFile.h), so a reader finds either the old file
// or the complete new one, never a missing or half-written one.
bool replaceFile(const std::string& temp, const std::string& path) {
    if (AtomicFile::replace(temp, path)) return false;
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

core::CallableRef native(std::function<void()> fn) {
    return std::make_shared<core::NativeCallable>([fn = std::move(fn)](const core::Values&) {
        fn();
        return core::Values{};
    });
}

} // namespace

ThreadDownloadFile::ThreadDownloadFile(std::shared_ptr<State> state) : state_(std::move(state)) {
    std::lock_guard lock(state_->faceLock);
    if (!state_->face) state_->face = this;
}

ThreadDownloadFile::ThreadDownloadFile(std::string url, std::string path, std::optional<host::MessageFunc> onProgress,
                                       std::optional<host::MessageFunc> onComplete)
    : ThreadDownloadFile(std::move(url), std::move(path), onProgress.value_or(nullptr), onComplete.value_or(nullptr),
                         DownloadClient::make(HttpTransport::settings())) {}

ThreadDownloadFile::ThreadDownloadFile(std::string url, std::string path, host::MessageFunc onProgress,
                                       host::MessageFunc onComplete, std::shared_ptr<DownloadClient> client)
    : state_(std::make_shared<State>()) {
    if (path.empty()) throw core::Error("ThreadDownloadFile: the download has no path to write to");
    State& s = *state_;
    s.fileSize = -1;
    s.url = url;
    s.path = path;
    s.onProgress = std::move(onProgress);
    s.onComplete = std::move(onComplete);
    s.face = this;
    makeFolderFor(path);
    s.client = std::move(client);

    const std::string temp = path + ext;
    // The handlers hold the state for as long as the transfer runs: scripts may let go of this object.
    auto progressHandler = [state = state_](const DownloadClient::Progress& p) {
        // Only changes of the percentage count; a first report of 0 % is none.
        if (p.percentage == state->progress.load()) return;
        state->progress = p.percentage;
        state->fileSize = p.total;
        state->bytesReceived = p.received;
        if (state->onProgress) host::MessageCenter::Call(state->onProgress, core::Values{core::Value(p.percentage)});
    };
    auto completionHandler = [state = state_, temp, path](const DownloadClient::Outcome& o) {
        std::optional<std::string> error;
        if (o.error)
            error = *o.error;
        else if (o.cancelled)
            error = "Cancelled";
        else if (state->bytesReceived.load() != state->fileSize.load())
            error = "bytesReceived != fileSize";
        if (!error && !replaceFile(temp, path)) error = "RenameFile error";
        {
            std::lock_guard lock(state->textLock);
            state->error = error;
        }
        // The completion always goes through the main thread: it hands this object to onComplete there, and
        // lets go of the script callbacks there, where releasing them is safe.
        host::MessageCenter::Call(native([state] {
                                      host::MessageFunc complete = std::move(state->onComplete);
                                      state->onComplete = nullptr;
                                      state->onProgress = nullptr;
                                      if (complete) complete->call(core::Values{core::Value(State::faceOf(state))});
                                  }),
                                  core::Values{});
        state->isComplete.store(true, std::memory_order_release);
    };
    s.client->start(std::move(url), temp, std::move(progressHandler), std::move(completionHandler));
}

ThreadDownloadFile::~ThreadDownloadFile() {
    std::lock_guard lock(state_->faceLock);
    if (state_->face == this) state_->face = nullptr;
}

bool ThreadDownloadFile::isComplete() const { return state_->isComplete.load(std::memory_order_acquire); }
void ThreadDownloadFile::setIsComplete(bool v) { state_->isComplete.store(v, std::memory_order_release); }
std::int32_t ThreadDownloadFile::progress() const { return state_->progress; }
void ThreadDownloadFile::setProgress(std::int32_t v) { state_->progress = v; }
std::int64_t ThreadDownloadFile::fileSize() const { return state_->fileSize; }
void ThreadDownloadFile::setFileSize(std::int64_t v) { state_->fileSize = v; }
std::int64_t ThreadDownloadFile::bytesReceived() const { return state_->bytesReceived; }
void ThreadDownloadFile::setBytesReceived(std::int64_t v) { state_->bytesReceived = v; }

std::optional<std::string> ThreadDownloadFile::error() const {
    std::lock_guard lock(state_->textLock);
    return state_->error;
}
void ThreadDownloadFile::setError(std::optional<std::string> v) {
    std::lock_guard lock(state_->textLock);
    state_->error = std::move(v);
}
std::string ThreadDownloadFile::url() const {
    std::lock_guard lock(state_->textLock);
    return state_->url;
}
void ThreadDownloadFile::setUrl(std::string v) {
    std::lock_guard lock(state_->textLock);
    state_->url = std::move(v);
}
std::string ThreadDownloadFile::path() const {
    std::lock_guard lock(state_->textLock);
    return state_->path;
}
void ThreadDownloadFile::setPath(std::string v) {
    std::lock_guard lock(state_->textLock);
    state_->path = std::move(v);
}
std::shared_ptr<DownloadClient> ThreadDownloadFile::client() const { return state_->client; }

namespace {
const core::Registration registration([](core::TypeRegistry& r) {
    core::ClassBuilder<DownloadClient>(r, "DownloadClient").property("isBusy", &DownloadClient::isBusy);
    core::ClassBuilder<ThreadDownloadFile>(r, "ThreadDownloadFile")
        .constructor<std::string, std::string, std::optional<host::MessageFunc>, std::optional<host::MessageFunc>>()
        .property("isComplete", &ThreadDownloadFile::isComplete, &ThreadDownloadFile::setIsComplete)
        .property("progress", &ThreadDownloadFile::progress, &ThreadDownloadFile::setProgress)
        .property("fileSize", &ThreadDownloadFile::fileSize, &ThreadDownloadFile::setFileSize)
        .property("bytesReceived", &ThreadDownloadFile::bytesReceived, &ThreadDownloadFile::setBytesReceived)
        .property("error", &ThreadDownloadFile::error, &ThreadDownloadFile::setError)
        .property("url", &ThreadDownloadFile::url, &ThreadDownloadFile::setUrl)
        .property("path", &ThreadDownloadFile::path, &ThreadDownloadFile::setPath)
        .property("client", &ThreadDownloadFile::client)
        .constant("ext", core::Value(ThreadDownloadFile::ext));
});
} // namespace

} // namespace hearth::res
