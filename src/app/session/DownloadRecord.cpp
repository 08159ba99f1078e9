/*
 * Routes a download's progress and outcome through the message center, so that recorded and
 * replayed runs reach the handlers from the same drain. Recording, the base client transfers and
 * the wrapped handlers post each report, which is written before the caller's handler runs.
 * Replaying, start only files the handlers under the download number, and deliverDue posts the due
 * records, which look them up there. Both starts send the same fields.
 */
#include "app/session/DownloadRecord.h"

#include <fstream>
#include <sstream>

#include "app/session/Session.h"
#include "core/Callable.h"
#include "core/Error.h"
#include "engine/object/Time.h"
#include "host/MessageCenter.h"
#include "net/crypto/Base64.h"

namespace hearth::app::session {

namespace {

// fn runs when the message center makes the call, so what it captures must still be alive then.
void onMainThread(std::function<void()> fn) {
    host::MessageCenter::Call(std::make_shared<core::NativeCallable>([fn = std::move(fn)](const core::Values&) {
                                  fn();
                                  return core::Values{};
                              }),
                              core::Values{});
}

// A file that cannot be opened gives an empty string and no error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Waiting {
    std::string file;
    res::DownloadClient::ProgressHandler onProgress;
    res::DownloadClient::CompletionHandler onComplete;
    // Holds the client alive until its outcome has been handed over.
    std::shared_ptr<res::DownloadClient> keep;
};

// The map has no lock, so start must run on the thread where deliverDue's callables run. It is
// never destroyed, so no client is torn down by static destruction at exit.
std::map<int, Waiting>& waiting() {
    static auto* w = new std::map<int, Waiting>;
    return *w;
}

} // namespace

void RecordingDownloadClient::start(std::string url, std::string file, ProgressHandler onProgress,
                                    CompletionHandler onComplete) {
    session_.sent("download.start", {{"dl", number_}, {"url", session_.text(url)}});
    Session& s = session_;
    const int n = number_;
    // The worker's reports go through the main thread, where they are noted at the frame scripts see them.
    // Only changes of the percentage go over, as only those count for the download (a first 0 % is none).
    auto progress = [&s, n, onProgress = std::move(onProgress), last = 0](const Progress& p) mutable {
        // Reports of 0, 0, 3, 3 and 4 percent post two calls, for 3 and 4; more bytes at an
        // unchanged percentage are dropped.
        if (p.percentage == last) return;
        last = p.percentage;
        onMainThread([&s, n, onProgress, p] {
            s.recorder().write("download.progress",
                               {{"dl", n}, {"percentage", p.percentage}, {"received", p.received}, {"total", p.total}});
            if (onProgress) onProgress(p);
        });
    };
    auto complete = [&s, n, file, onComplete = std::move(onComplete)](const Outcome& o) {
        // Read before posting, so the record holds the file as the transfer left it, whatever the
        // completion handler does with it later.
        std::string bytes = o.error || o.cancelled ? std::string() : readFile(file);
        onMainThread([&s, n, onComplete, o, bytes = std::move(bytes)] {
            nlohmann::json f = {{"dl", n}, {"cancelled", o.cancelled}, {"data", s.bytes(bytes)}};
            // Success is written as null rather than left out, as deliverDue reads the field with
            // at().
            f["error"] = o.error ? nlohmann::json(s.text(*o.error)) : nlohmann::json(nullptr);
            s.recorder().write("download.end", std::move(f));
            if (onComplete) onComplete(o);
        });
    };
    // The complete lambda captured its own copy of file, so moving the path away here does not
    // affect its readFile.
    DownloadClient::start(std::move(url), std::move(file), std::move(progress), std::move(complete));
}

void ReplayDownloadClient::start(std::string url, std::string file, ProgressHandler onProgress,
                                 CompletionHandler onComplete) {
    session_.sent("download.start", {{"dl", number_}, {"url", session_.text(url)}});
    // shared_from_this needs the client to be owned by a shared_ptr already. A second start under
    // the same number replaces the waiting entry.
    waiting()[number_] = Waiting{std::move(file), std::move(onProgress), std::move(onComplete),
                                 std::static_pointer_cast<res::DownloadClient>(shared_from_this())};
}

void ReplayDownloadClient::deliverDue(Session& session) {
    for (nlohmann::json& r : session.replayer().due("download", engine::Time::frameCount)) {
        onMainThread([r = std::move(r)] {
            auto it = waiting().find(r.value("dl", 0));
            if (it == waiting().end()) return; // a download this run did not start: its sends said so
            Waiting& w = it->second;
            if (r.at("ch") == "download.progress") {
                Progress p{r.at("percentage").get<int>(), r.at("received").get<std::int64_t>(),
                           r.at("total").get<std::int64_t>()};
                if (w.onProgress) w.onProgress(p);
                // The entry stays, as more progress and the outcome are still to come.
                return;
            }
            Outcome o;
            o.cancelled = r.at("cancelled").get<bool>();
            if (!r.at("error").is_null()) o.error = r.at("error").get<std::string>();
            // The file is written before the completion handler runs, so the handler finds it in
            // place; a failed write becomes the outcome's error.
            if (!o.error && !o.cancelled) {
                std::ofstream out(w.file, std::ios::binary | std::ios::trunc);
                const std::string bytes = net::Base64::decode(r.at("data").get<std::string>());
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                if (!out.flush()) o.error = "replay: cannot write " + w.file;
            }
            // The entry leaves the map before the handler runs, so the handler may file a new one
            // under this number. The erase ends both w and it; done keeps the handler and the
            // client alive.
            Waiting done = std::move(w);
            waiting().erase(it);
            if (done.onComplete) done.onComplete(o);
        });
    }
}

} // namespace hearth::app::session
