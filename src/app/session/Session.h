#pragma once
// A recorded or replayed run: the seam between the game and the outside world. Recording, it writes every
// outside event that reaches the game and everything the scripts send (Recorder); replaying, it installs
// backends that serve those events at their frames and check each send against the recording (Replayer),
// with no network and no host. Either way every random source the scripts can observe draws from one
// deterministic generator with the recorded seed, and the utility log's tick column follows the game clock.
//
// Made by the frame loop's set-up (wireSession) and alive for the whole run; main thread only.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/session/Recorder.h"
#include "app/session/Replayer.h"
#include "engine/platform/PlatformSink.h"

namespace hearth::engine {
class Engine;
} // namespace hearth::engine

namespace hearth::app::session {

class Session {
public:
    static constexpr int kDivergenceExitStatus = 3;

    struct Options {
        std::string recordFile, replayFile;
        std::optional<double> dt; // the run's fixed frame time, noted in the header
    };

    // None when the options ask for neither. Throws core::Error for a file that cannot be made or read.
    static std::unique_ptr<Session> start(const Options& options, engine::Engine& engine);
    ~Session();

    // The running session, or null.
    static Session* active();

    bool recording() const { return recorder_ != nullptr; }
    bool replaying() const { return replayer_ != nullptr; }
    Recorder& recorder() { return *recorder_; }
    Replayer& replayer() { return *replayer_; }

    // Before each frame: records the measured frame time, or gives the recorded one.
    double frameTime(double measured);
    // Recording: wraps the installed host application (after it is installed) so that call-outs and their
    // answers are noted. Replaying there is no host: the session installed its own at start.
    void wrapHost();
    // Replaying: the recorded host messages of this frame, delivered.
    void deliverHostMessages();
    // Recording: the sink that notes each input event and passes it on. Replaying: not used.
    engine::PlatformSink& inputSink(engine::PlatformSink& target);
    // Replaying: the recorded input events of this frame, into `target`.
    void deliverInput(engine::PlatformSink& target);

    // Bytes and text as records hold them (secrets masked; bytes in Base64).
    std::string bytes(std::string_view raw) const { return Recorder::encodeBytes(raw, secrets_); }
    std::string text(std::string_view raw) const { return Recorder::mask(std::string(raw), secrets_); }

    // Recording: one record. Replaying: a send of the scripts, checked (a divergence stops the run).
    void sent(const char* channel, const nlohmann::json& fields);
    // The same for a connection's frame: {"conn", conn}, {"data", bytes(raw)}, written directly when recording.
    void sentData(const char* channel, int conn, std::string_view raw);
    // Stops the run with the divergence exit status, once, after logging the message.
    void diverge(const std::string& message);
    bool diverged() const { return diverged_; }
    // At the end of the run: the exit status to use (a replay that left sends unmade diverged).
    int finish(int status);

private:
    Session(engine::Engine& engine) : engine_(engine) {}

    engine::Engine& engine_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<Replayer> replayer_;
    std::unique_ptr<engine::PlatformSink> sink_;
    Recorder::Secrets secrets_;
    std::optional<double> lastFrameTime_;
    int nextDownload_ = 1;
    bool diverged_ = false;
    int flushHook_ = 0;
};

} // namespace hearth::app::session
