/*
 * Puts a recorder or a replayer between the game and the outside for the length of a run. start()
 * creates one of the two, never both, and the other methods choose their path by which pointer is
 * set. The backends and callbacks it installs refer back to the session, so the session has to
 * outlive their use. Sends of both modes meet in sent(): recording writes them, replaying compares
 * them and passes a difference to diverge(), which fixes the exit status that finish() returns.
 */
#include "app/session/Session.h"

#include "app/session/DownloadRecord.h"
#include "app/session/HostRecord.h"
#include "app/session/InputRecord.h"
#include "app/session/RecordingHttpTransport.h"
#include "app/session/RecordingWsTransport.h"
#include "app/session/ReplayHttpTransport.h"
#include "app/session/ReplayWsTransport.h"
#include "core/Entropy.h"
#include "core/Error.h"
#include "core/Log.h"
#include "engine/object/Engine.h"
#include "engine/object/Time.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/HostMessages.h"
#include "net/crypto/CryptoRandom.h"
#include "net/websocket/WsTransport.h"
#include "res/http/HttpTransport.h"
#include "res/util/Util.h"

namespace hearth::app::session {

namespace {

Session* running = nullptr;

// Game time in whole milliseconds: 1.5 s since start-up gives 1500.
std::uint32_t gameClockTick() { return static_cast<std::uint32_t>(engine::Time::realtimeSinceStartup * 1000.0); }

} // namespace

Session* Session::active() { return running; }

std::unique_ptr<Session> Session::start(const Options& o, engine::Engine& engine) {
    if (o.recordFile.empty() && o.replayFile.empty()) return nullptr;
    if (!o.recordFile.empty() && !o.replayFile.empty()) throw core::Error("--record and --replay cannot be combined");
    // The constructor is private, so make_unique cannot be used here.
    std::unique_ptr<Session> s(new Session(engine));
    std::uint64_t seed;
    if (!o.replayFile.empty()) {
        s->replayer_ = std::make_unique<Replayer>(o.replayFile);
        s->secrets_ = s->replayer_->secrets();
        seed = s->replayer_->seed();
        net::WsTransport::install(std::make_unique<ReplayWsTransport>(*s));
        res::HttpTransport::install(std::make_unique<ReplayHttpTransport>(*s));
        engine::HostBridge::install(std::make_shared<ReplayHostActivity>(*s));
        // Downloads are numbered from 1 in the order they are made. Recording counts the same way,
        // so the numbers agree as long as the scripts ask in the same order.
        res::DownloadClient::factory = [self = s.get()](const res::HttpTransportSettings& settings) {
            return std::make_shared<ReplayDownloadClient>(*self, settings, self->nextDownload_++);
        };
        engine.addHook(engine::Engine::Phase::TransportPump, [self = s.get()] { ReplayDownloadClient::deliverDue(*self); });
    } else {
        seed = core::Entropy::systemSeed();
        s->recorder_ = std::make_unique<Recorder>(o.recordFile, seed, o.dt);
        s->secrets_ = Recorder::secretSettings();
        // The transport the configuration asks for is chosen first and handed to the wrapper,
        // which owns it and is installed in its place.
        net::WsTransport::install(
            std::make_unique<RecordingWsTransport>(*s, net::WsTransport::choose(net::WsTransport::config())));
        res::HttpTransport::install(
            std::make_unique<RecordingHttpTransport>(*s, res::HttpTransport::choose(res::HttpTransport::settings())));
        res::DownloadClient::factory = [self = s.get()](const res::HttpTransportSettings& settings) {
            return std::make_shared<RecordingDownloadClient>(*self, settings, self->nextDownload_++);
        };
        engine::HostMessages::setObserver([r = s->recorder_.get(), self = s.get()](const engine::HostMessage& m) {
            r->write("host.message", {{"object", m.object}, {"method", m.method}, {"arg", self->text(m.arg)}});
        });
        // Every frame's records reach the disk by its end, so that a run that crashes leaves them.
        s->flushHook_ = engine.addHook(engine::Engine::Phase::Render, [r = s->recorder_.get()] { r->flush(); });
    }
    // Both modes end up here with a seed: a recording with a fresh one that the Recorder was given
    // too, a replay with the one read from the file. Random draws before this point are not
    // covered by it.
    core::Entropy::useSeed(seed);
    net::CryptoRandom::routeThisThread();
    res::Util::logTick = &gameClockTick;
    running = s.get();
    return s;
}

// Takes back the process-wide hooks while the members still exist: the observer and the download
// factory hold plain pointers to the session and its recorder, which are destroyed after this
// body.
Session::~Session() {
    if (running == this) running = nullptr;
    if (recorder_) engine::HostMessages::setObserver(nullptr);
    res::DownloadClient::factory = nullptr;
    res::Util::logTick = nullptr;
    net::CryptoRandom::restore();
    core::Entropy::useSystem();
    if (recorder_) recorder_->flush();
}

double Session::frameTime(double measured) {
    // Noted under the count before the frame (the frame about to run is the next one), and only when it
    // changes: a run with a fixed frame time holds one record.
    if (recorder_) {
        // Measured times of 0.016, 0.016 and 0.033 leave two records, for the first and the third
        // frame.
        if (!lastFrameTime_ || *lastFrameTime_ != measured) recorder_->write("frame", {{"dt", measured}});
        lastFrameTime_ = measured;
        return measured;
    }
    // Without a recorded time for this frame the measured one stands.
    if (auto dt = replayer_->frameTime(engine::Time::frameCount)) return *dt;
    return measured;
}

void Session::wrapHost() {
    if (recorder_)
        engine::HostBridge::install(std::make_shared<RecordingHostActivity>(*this, engine::HostBridge::currentActivity()));
}

void Session::deliverHostMessages() {
    for (const nlohmann::json& r : replayer_->due("host", engine::Time::frameCount))
        engine::HostMessages::send(r.at("object").get<std::string>(), r.at("method").get<std::string>(),
                                   r.at("arg").get<std::string>());
}

engine::PlatformSink& Session::inputSink(engine::PlatformSink& target) {
    // Made on the first call and kept: a later call returns the same sink, still passing events to
    // the first target. It needs the recorder, so it is for recording only.
    if (!sink_) sink_ = std::make_unique<InputRecord>(*recorder_, target);
    return *sink_;
}

void Session::deliverInput(engine::PlatformSink& target) {
    for (const nlohmann::json& r : replayer_->due("input", engine::Time::frameCount)) InputRecord::deliver(r, target);
}

void Session::sent(const char* channel, const nlohmann::json& fields) {
    if (recorder_) {
        recorder_->write(channel, fields, true);
        return;
    }
    // After the first divergence the position in the recording may be out of step with the
    // scripts, so later sends are not compared.
    if (diverged_) return;
    if (auto problem = replayer_->expect(engine::Time::frameCount, channel, fields)) diverge(*problem);
}

void Session::sentData(const char* channel, int conn, std::string_view raw) {
    if (recorder_) recorder_->writeData(channel, conn, raw, true);
    else sent(channel, {{"conn", conn}, {"data", bytes(raw)}});
}

void Session::diverge(const std::string& message) {
    if (diverged_) return;
    diverged_ = true;
    core::Log::error(message);
    engine_.requestQuit(kDivergenceExitStatus);
}

int Session::finish(int status) {
    if (recorder_) recorder_->flush();
    // Sends left over are looked for only when the replay has agreed so far; otherwise the first
    // message stands.
    if (replayer_ && !diverged_)
        if (auto problem = replayer_->missing(engine::Time::frameCount)) diverge(*problem);
    // A divergence overrides the run's own result: finish(0) then returns 3.
    return diverged_ ? kDivergenceExitStatus : status;
}

} // namespace hearth::app::session
