#pragma once
// `hearth swarm`: N headless clients of one game, each a `hearth run` of its own (this same program, started
// by fork and exec), at most C at once. Client i gets the folder DIR/bot-i with its data directory, its log,
// its standard output and error and its stats file (RunStats), and the settings bot_index i and bot_count N.
// While they run a summary line shows how many run, finished (exit status 0) and failed, and the game
// frames per second sent and received by all of them; at the end a table of every client's exit status and
// log, and with --json the same as JSON. SIGINT or SIGTERM stops the clients that run and starts no more.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/swarm/RunStats.h"

namespace hearth::app {

struct SwarmClient {
    long index = 0;
    std::string folder, log;
    pid_t pid = 0;
    enum class State { Waiting, Running, Exited, Signalled, NotStarted } state = State::Waiting;
    int code = 0;           // the exit status, or the signal
    RunFigures figures;     // the last ones its stats file showed
    double seconds = 0;     // wall-clock time from start to end
};

struct SwarmSummary {
    long finished = 0, failed = 0;
    std::uint64_t sent = 0, received = 0;
    double seconds = 0;             // wall-clock time of the whole swarm
    double firstFrameSeconds = -1;  // until every client had finished its first frame (-1: some never did)
    std::vector<SwarmClient> clients;
};

class Swarm {
public:
    explicit Swarm(SwarmOptions options);
    // Runs every client to its end; 0 when all finished with exit status 0, else 1.
    int run();
    const SwarmSummary& summary() const { return summary_; }

    static std::string table(const SwarmSummary& summary);
    static std::string json(const SwarmSummary& summary);

private:
    void start(SwarmClient& client);
    void reap(bool block);
    void refreshFigures();
    void printLive(double elapsed, double rateSent, double rateReceived);
    std::vector<std::string> clientArgs(const SwarmClient& client) const;

    SwarmOptions o_;
    SwarmSummary summary_;
    bool terminal_ = false;
    long running_ = 0;
    std::chrono::steady_clock::time_point started_{};
};

int runSwarm(const SwarmOptions& options);

} // namespace hearth::app
