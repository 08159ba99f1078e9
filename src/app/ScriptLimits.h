#pragma once
// The limits a run puts on its scripts, from the settings, installed on the process's Lua state before any
// script runs:
//   lua_memory_limit_mb  the most the Lua state may hold (default 2048; 0: no limit). Past it the script gets
//                        "not enough memory" and the run goes on.
//   frame_time_limit     seconds one frame (or the boot) may take (default 10 headless, 0 = off with a
//                        window, where a debugger or a dragged window stalls frames). A longer frame ends the
//                        run with kFrameTimeExitStatus, logging which frame, the limit and the traceback.
#include <memory>
#include <string>

namespace hearth::bridge {
class FrameWatchdog;
}

namespace hearth::app {

class ScriptLimits {
public:
    static constexpr int kFrameTimeExitStatus = 4;

    // Reads and checks the settings (a bad value throws core::Error naming the setting).
    explicit ScriptLimits(bool window);
    ~ScriptLimits();
    ScriptLimits(const ScriptLimits&) = delete;
    ScriptLimits& operator=(const ScriptLimits&) = delete;

    // Around each frame (and the boot): `what` names it in the report ("frame 12").
    void begin(std::string what);
    void end();

private:
    std::unique_ptr<bridge::FrameWatchdog> watchdog_;
};

} // namespace hearth::app
