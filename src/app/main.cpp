// The `hearth` command line.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Commands.h"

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
    // A quick exit: nothing is left to save (preferences commit at every set, the log flushes every line),
    // and the engine's objects, the script state and the services' registries would otherwise be torn down by
    // static destructors in no useful order.
    std::fflush(nullptr);
    std::_Exit(status);
}
