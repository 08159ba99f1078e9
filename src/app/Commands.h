#pragma once
// Carrying out a parsed command line; each returns the process exit status.
#include "app/CommandLine.h"

namespace hearth::app {

int runCommand(const Command& command);

} // namespace hearth::app
