#pragma once
// Background downloads (ThreadDownloadFile) in a recorded or replayed session. Recording, the real web
// client does the transfer, but its progress and its outcome reach the download on the main thread, in the
// message center's drain, where they are written ("download.progress": percentage and counts,
// "download.end": error, cancelled and the file's bytes) with the frame; the start is a send
// ("download.start": the address). Replaying, no transfer runs: each recorded progress and outcome is handed
// to the download in the drain of its frame, the file written from the recorded bytes.
#include <map>
#include <memory>

#include "res/download/DownloadClient.h"

namespace hearth::app::session {

class Session;

class RecordingDownloadClient final : public res::DownloadClient {
public:
    RecordingDownloadClient(Session& session, res::HttpTransportSettings settings, int number)
        : DownloadClient(std::move(settings)), session_(session), number_(number) {}
    void start(std::string url, std::string file, ProgressHandler onProgress, CompletionHandler onComplete) override;

private:
    Session& session_;
    int number_;
};

class ReplayDownloadClient final : public res::DownloadClient {
public:
    ReplayDownloadClient(Session& session, res::HttpTransportSettings settings, int number)
        : DownloadClient(std::move(settings)), session_(session), number_(number) {}
    void start(std::string url, std::string file, ProgressHandler onProgress, CompletionHandler onComplete) override;

    // The recorded progress and outcomes due by this frame, handed to their downloads in the next drain.
    static void deliverDue(Session& session);

private:
    Session& session_;
    int number_;
};

} // namespace hearth::app::session
