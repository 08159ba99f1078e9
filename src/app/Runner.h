#pragma once
// `hearth run`: opens the game's package, sets up the engine's platform services, loads the boot scene and
// runs frames until the game asks to exit or a frame or time limit is reached.
#include "app/CommandLine.h"

namespace hearth::app {

// The process exit status: 0 after a normal end, 1 when boot failed, else what the game asked for (a frame
// past frame_time_limit ends the process with ScriptLimits::kFrameTimeExitStatus from inside the frame).
int runGame(const RunOptions& options);

// True once the host application asked for a restart (doRestart on the desktop host): the run ended, and main
// starts the same command line again in place of this process.
bool restartRequested();

} // namespace hearth::app
