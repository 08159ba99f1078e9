/*
 * Covers one profile from start to report: the constructor checks the setting and the output file
 * and starts both measurements, and finish() stops them, gathers their figures into a
 * ProfileReport, writes the file and prints the summary. A session destroyed without finish()
 * still stops them but reports nothing.
 */
#include "app/profile/ProfileSession.h"

#include <cstdio>
#include <fstream>

#include "app/profile/ProfileReport.h"
#include "bridge/LuaState.h"
#include "bridge/profile/ScriptProfiler.h"
#include "core/Error.h"
#include "engine/object/FramePhases.h"
#include "engine/platform/Settings.h"
#include "host/LuaManager.h"

namespace hearth::app {

ProfileSession::ProfileSession(std::string file) : file_(std::move(file)) {
    const std::int64_t interval = engine::Settings::getInt("profile_interval_ms", bridge::ScriptProfiler::kDefaultIntervalMs);
    if (interval < 1 || interval > 1000)
        throw core::Error("the setting profile_interval_ms must be a number of milliseconds from 1 to 1000");
    // Found out now rather than after the run.
    if (!std::ofstream(file_, std::ios::trunc)) throw core::Error("cannot write the profile file " + file_);
    profiler_ = std::make_unique<bridge::ScriptProfiler>();
    // Started after the checks above, because a constructor that throws gets no destructor call to
    // stop it again.
    engine::FramePhases::start();
    profiler_->start(host::LuaManager::State().handle(), static_cast<int>(interval));
}

ProfileSession::~ProfileSession() {
    profiler_->stop();
    engine::FramePhases::stop();
}

void ProfileSession::finish(long frames) {
    if (finished_) return;
    // Set before the work, so a later call does not repeat a report that failed with an exception.
    finished_ = true;
    profiler_->stop();
    engine::FramePhases::stop();

    ProfileReport::Data data;
    data.stacks = profiler_->stacks();
    data.intervalMs = profiler_->intervalMs();
    data.secondsPerSample = profiler_->secondsPerSample();
    data.engineSamples = profiler_->engineSamples();
    data.frames = frames;
    for (int p = 0; p < engine::FramePhases::kCount; ++p)
        data.phaseSeconds[p] = engine::FramePhases::seconds(static_cast<engine::FramePhases::Phase>(p));
    const ProfileReport report(std::move(data));

    std::ofstream out(file_, std::ios::trunc);
    out << report.collapsed();
    // The flush brings write errors to light here; the stream's destructor would drop them
    // silently.
    if (!out.flush()) throw core::Error("cannot write the profile file " + file_);
    const std::string summary = report.summary(file_);
    std::fwrite(summary.data(), 1, summary.size(), stdout);
    std::fflush(stdout);
}

} // namespace hearth::app
