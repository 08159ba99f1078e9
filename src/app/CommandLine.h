#pragma once
// The `hearth` command line: parsing only, so that every rule (unknown options, missing values, the exit
// status 2 for a bad call) is testable without running anything.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hearth::app {

struct RunOptions {
    std::string game;                // package folder, .hpk file or game source folder
    std::string dataDir;             // empty: the default data directory for the game
    bool headless = false;
    bool window = false;             // forced window (only with a display)
    std::optional<long> frames;      // stop after this many frames
    std::optional<double> seconds;   // stop after this much game time
    std::optional<double> dt;        // fixed simulated frame time: no sleeping
    int width = 1280, height = 720;
    std::string logFile;
    std::string inputFile;
    std::string hostFile;
    std::string hostSocket;          // --host-socket PATH: the external host application's local socket
    std::vector<std::pair<std::string, std::string>> settings; // --set KEY=VALUE, in order
    std::string profileFile;         // --profile FILE: sample the scripts, write collapsed stacks there
    bool watch = false;              // --watch: reload changed scripts and assets of a game source folder
    std::optional<int> debugPort;    // --debug PORT: the debug adapter on 127.0.0.1 (0: any free port)
    bool debugWait = false;          // --debug-wait: boot waits until an editor attached and configured
    std::string recordFile;          // --record FILE: write the session's outside events there
    std::string replayFile;          // --replay FILE: run against a recording, no network, no host
    std::optional<int> automationPort; // --automation PORT: serve the automation protocol on 127.0.0.1
};

// `hearth swarm`: N headless clients of one game as separate processes (app/swarm/Swarm.h).
struct SwarmOptions {
    std::string game;
    long clients = 0;                  // -n N
    long concurrency = 0;              // --concurrency C: at most C at once (0: all at once)
    std::optional<double> seconds;     // --seconds S: each client's game time
    std::string dir;                   // --dir DIR: the clients' folders (default: a new temporary folder)
    std::string jsonFile;              // --json FILE: the summary as JSON
    std::vector<std::string> runArgs;  // the other options, given to every client's `run`
};

struct PackOptions {
    std::string dir, name, output, signKey;
};

struct PackageOptions {
    std::string source, output;
};

struct KeygenOptions {
    std::string output = "bundle-signing.pem"; // where the private key goes
};

struct ApiOptions {
    bool luals = false;  // --format luals (Lua language-server annotations) instead of md (Markdown)
    std::string output;  // -o FILE; empty: standard output
};

struct Command {
    enum Kind { Run, Pack, Package, Keygen, Help, Version, Swarm, Api } kind = Help;
    RunOptions run;
    PackOptions pack;
    PackageOptions package;
    KeygenOptions keygen;
    SwarmOptions swarm;
    ApiOptions api;
};

// Thrown for a bad call; main prints the message and the usage line and exits with status 2.
struct UsageError {
    std::string message;
};

Command parseCommandLine(const std::vector<std::string>& args);
const char* usageLine();
std::string helpText();

} // namespace hearth::app
