#include "app/Commands.h"

#include <cstdio>

namespace hearth::app {

int runCommand(const Command& command) {
    switch (command.kind) {
    case Command::Help: std::fputs(helpText().c_str(), stdout); return 0;
    case Command::Version: std::printf("hearth %s\n", HEARTH_VERSION); return 0;
    default: std::fprintf(stderr, "hearth: this command is not available in this build\n"); return 1;
    }
}

} // namespace hearth::app
