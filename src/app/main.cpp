// The `hearth` command line.
#include <cstdio>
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
    return runCommand(command);
}
