#pragma once
// One background download into the writable data directory. Constructing it starts it: the target's folder is
// made, the web client fetches the address into `path` + ".data" on a worker thread, and only a transfer that
// completed, whose last percentage change reported exactly the announced total, replaces the file at `path`
// (flushed, renamed over it, folder flushed). Progress and completion reach scripts through the message
// center, so always on the main thread.
//
// Scripts read and write every field. The transfer writes them from its thread; each is one value written
// whole, and `isComplete` is written last, so whoever sees it set also sees the final `error`.
//
// Failure texts in `error`: the web client's own message, "Cancelled", "bytesReceived != fileSize",
// "RenameFile error". A leftover ".data" file of a failed transfer stays until the next download of the same
// path overwrites it (the web client removes the one of a file over its size limit).
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/Object.h"
#include "host/MessageCenter.h"

namespace hearth::res {

class DownloadClient;

class ThreadDownloadFile : public core::Object {
public:
    // The suffix of the file the transfer writes before it is renamed.
    static constexpr const char* ext = ".data";

    // Starts the download of `url` into `path`; returns at once. `onProgress` (may be null) gets the new
    // percentage whenever it changes; `onComplete` (may be null) gets this object once the download ended.
    ThreadDownloadFile(std::string url, std::string path, std::optional<host::MessageFunc> onProgress = std::nullopt,
                       std::optional<host::MessageFunc> onComplete = std::nullopt);
    // The same with a given web client in place of the transport's (another backend, a scripted one).
    ThreadDownloadFile(std::string url, std::string path, host::MessageFunc onProgress, host::MessageFunc onComplete,
                       std::shared_ptr<DownloadClient> client);
    ~ThreadDownloadFile() override;

    bool isComplete() const;
    void setIsComplete(bool v);
    std::int32_t progress() const;
    void setProgress(std::int32_t v);
    std::int64_t fileSize() const;
    void setFileSize(std::int64_t v);
    std::int64_t bytesReceived() const;
    void setBytesReceived(std::int64_t v);
    std::optional<std::string> error() const;
    void setError(std::optional<std::string> v);
    std::string url() const;
    void setUrl(std::string v);
    std::string path() const;
    void setPath(std::string v);
    std::shared_ptr<DownloadClient> client() const;

    struct State;

private:
    // A second face on the same download, for a completion whose scripts let go of the first.
    explicit ThreadDownloadFile(std::shared_ptr<State> state);
    friend struct State;

    std::shared_ptr<State> state_;
};

} // namespace hearth::res
