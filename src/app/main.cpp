// The `hearth` command line.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
    using namespace hearth::app;
    std::vector<std::string> args(argv + 1, argv + argc);
    Command command;
    try {
        command = parseCommandLine(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "hearth: %s\n%s\n", e.message.c_str(), usageLine());
        return 2;
    }
    const int status = runCommand(command);
    if (hearth::app::restartRequested()) {
        // The host asked for a restart: the same command line again, in this process's place. The count of
        // restarts so far goes along (the setting restart_count) so that the desktop host can stop a loop.
        const char* count = std::getenv("HEARTH_RESTART_COUNT");
        ::setenv("HEARTH_RESTART_COUNT", std::to_string(count ? std::atoi(count) + 1 : 1).c_str(), 1);
        std::fflush(nullptr);
        ::execv("/proc/self/exe", argv);
        std::fprintf(stderr, "hearth: the restart failed: %s\n", std::strerror(errno));
    }
    // A quick exit: nothing is left to save (preferences commit at every set, the log flushes every line),
    // and the engine's objects, the script state and the services' registries would otherwise be torn down by
    // static destructors in no useful order.
    std::fflush(nullptr);
    std::_Exit(status);
}
