#pragma once
// `hearth run GAME --profile FILE`: from before the boot to the end of the run, the scripts are sampled
// (bridge::ScriptProfiler, every `profile_interval_ms` of the settings, default 1) and each frame phase is
// timed (engine::FramePhases); at the end the collapsed stacks go to FILE and the summary to standard output
// (ProfileReport). A run that ends the process from inside (os.exit, the frame time limit) writes nothing.
#include <memory>
#include <string>

namespace hearth::bridge {
class ScriptProfiler;
}

namespace hearth::app {

class ProfileSession {
public:
    // Starts measuring; throws core::Error when FILE cannot be written or the setting is not a number of
    // milliseconds from 1 to 1000.
    explicit ProfileSession(std::string file);
    ~ProfileSession();
    ProfileSession(const ProfileSession&) = delete;
    ProfileSession& operator=(const ProfileSession&) = delete;

    // Stops measuring, writes FILE and prints the summary (once).
    void finish(long frames);

private:
    std::string file_;
    std::unique_ptr<bridge::ScriptProfiler> profiler_;
    bool finished_ = false;
};

} // namespace hearth::app
