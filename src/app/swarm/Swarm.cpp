/*
 * Runs many copies of this program as child processes and gathers their figures. run() prepares
 * the folder and the game, then loops: it starts clients up to the limit, collects those that have
 * ended, reads the stats files of those still running and prints a progress line about once a
 * second. The client list in summary_ ties the steps together: start() enters the process id,
 * reap() the result, and table() and json() turn it into text. A stop signal only sets a flag,
 * which the loop answers by ending the children and starting no more.
 */
#include "app/swarm/Swarm.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/ShellBundles.h"
#include "core/Error.h"
#include "engine/asset/Packer.h"

namespace hearth::app {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A signal handler may do very little. Setting a flag of this type is allowed, and the loop in
// run() does the rest.
volatile std::sig_atomic_t stopAsked = 0;
void askStop(int) { stopAsked = 1; }

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// A named folder is made with its parents and may exist already. With no name, a new folder is
// made under the system's temporary one.
std::string makeFolder(const std::string& dir) {
    if (!dir.empty()) {
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) throw core::Error("swarm: cannot make the folder " + dir + ": " + ec.message());
        return fs::absolute(dir).string();
    }
    // mkdtemp replaces the XXXXXX inside this string, so it has to be writable, and afterwards it
    // holds the real path.
    std::string pattern = (fs::temp_directory_path() / "hearth-swarm-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw core::Error("swarm: cannot make a folder in " + fs::temp_directory_path().string());
    return pattern;
}

std::string statusText(const SwarmClient& c) {
    switch (c.state) {
    case SwarmClient::State::Exited: return "exit " + std::to_string(c.code);
    // sigabbrev_np gives "TERM" for SIGTERM, and null for a number it does not know, in which case
    // the number is shown.
    case SwarmClient::State::Signalled: return std::string("signal ") + (sigabbrev_np(c.code) ? sigabbrev_np(c.code) : std::to_string(c.code).c_str());
    case SwarmClient::State::NotStarted: return "not started";
    case SwarmClient::State::Running: return "running";
    case SwarmClient::State::Waiting: return "waiting";
    }
    return "?";
}

} // namespace

Swarm::Swarm(SwarmOptions options) : o_(std::move(options)) {}

std::vector<std::string> Swarm::clientArgs(const SwarmClient& c) const {
    // The first entry is only the name the client sees as its own; start() runs the executable of
    // this very process.
    std::vector<std::string> a{"hearth", "run", o_.game};
    a.insert(a.end(), o_.runArgs.begin(), o_.runArgs.end());
    if (o_.seconds) {
        char s[64];
        // 17 significant digits are enough for a double to be read back unchanged.
        std::snprintf(s, sizeof s, "%.17g", *o_.seconds);
        a.insert(a.end(), {"--seconds", s});
    }
    // Last, so that a --set among the run options does not take a client's identity away.
    a.insert(a.end(), {"--headless", "--data-dir", c.folder + "/data", "--log", c.log,
                       "--set", "bot_index=" + std::to_string(c.index),
                       "--set", "bot_count=" + std::to_string(o_.clients),
                       "--set", "stats_file=" + c.folder + "/stats"});
    return a;
}

// Starts one client by fork and exec, with its output going to files in its folder. On success the
// client is Running and has a process id, otherwise it is NotStarted. The count in running_ is
// left to the caller.
void Swarm::start(SwarmClient& c) {
    std::error_code ec;
    fs::create_directories(c.folder + "/data", ec);
    const std::vector<std::string> args = clientArgs(c);
    std::vector<char*> argv;
    // These pointers lead into args, which must stay unchanged until execve; envp depends on env
    // in the same way. Both are built before the fork because the child should not allocate
    // memory.
    for (const auto& s : args) argv.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    // The environment too carries the client's identity: HEARTH_BOT_INDEX and HEARTH_BOT_COUNT, which scripts
    // read with os.getenv (and which are the settings' environment layer).
    std::vector<std::string> env;
    // Inherited values of the two variables are left out, so that each name appears once, with
    // this client's value. 17 is the length of either name with its equals sign.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HEARTH_BOT_INDEX=", 17) != 0 && std::strncmp(*e, "HEARTH_BOT_COUNT=", 17) != 0) env.emplace_back(*e);
    env.push_back("HEARTH_BOT_INDEX=" + std::to_string(c.index));
    env.push_back("HEARTH_BOT_COUNT=" + std::to_string(o_.clients));
    std::vector<char*> envp;
    for (const auto& s : env) envp.push_back(const_cast<char*>(s.c_str()));
    envp.push_back(nullptr);
    // The close-on-exec flag closes these descriptors when the client's program starts. The copies
    // that dup2 puts on 0, 1 and 2 do not carry the flag and stay open.
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = ::open((c.folder + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open((c.folder + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_t pid = -1;
    // If a file could not be opened, pid stays -1 and the client is handled like one whose fork
    // failed.
    if (in >= 0 && out >= 0 && err >= 0) pid = ::fork();
    if (pid == 0) {
        // The child: only what is safe between fork and exec.
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve("/proc/self/exe", argv.data(), envp.data());
        ::_exit(127);
    }
    // Only the parent gets here: the child has become the new program or left with status 127,
    // which reap() then sees as an ordinary exit.
    for (int fd : {in, out, err})
        if (fd >= 0) ::close(fd);
    if (pid < 0) {
        c.state = SwarmClient::State::NotStarted;
        c.code = errno;
        c.seconds = 0;
        return;
    }
    c.pid = pid;
    c.state = SwarmClient::State::Running;
}

// Collects ended children until no more are ready. With block set, the first wait may sleep; the
// ones after it do not, so the call returns once the children that have ended are dealt with.
void Swarm::reap(bool block) {
    for (;;) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, block ? 0 : WNOHANG);
        // 0 means that children exist but none has ended, and -1 that there are none or the wait
        // failed.
        if (pid <= 0) return;
        for (auto& c : summary_.clients) {
            // The state is tested with the id because the system may give the number of an ended
            // client to a new one.
            if (c.pid != pid || c.state != SwarmClient::State::Running) continue;
            // While a client runs, its seconds hold the moment it was started, counted from the
            // start of the swarm. Started at 2 s and ended at 7 s, it gets 5.
            c.seconds = since(started_) - c.seconds;
            if (WIFEXITED(status)) {
                c.state = SwarmClient::State::Exited;
                c.code = WEXITSTATUS(status);
            } else {
                c.state = SwarmClient::State::Signalled;
                c.code = WTERMSIG(status);
            }
            --running_;
            // Read once more after the end, since the client may have written its last figures
            // after the previous look. Without a readable file the earlier figures stay.
            if (auto f = RunStats::read(c.folder + "/stats")) c.figures = *f;
            break;
        }
        block = false;
    }
}

// Updates the running clients, then notes once how long it took until every client had run a
// frame. Clients still waiting for a place have no frames either, so with a limit this time
// includes their wait.
void Swarm::refreshFigures() {
    for (auto& c : summary_.clients)
        if (c.state == SwarmClient::State::Running)
            if (auto f = RunStats::read(c.folder + "/stats")) c.figures = *f;
    // A negative value means that the moment has not come yet.
    if (summary_.firstFrameSeconds >= 0) return;
    for (const auto& c : summary_.clients)
        if (c.figures.frames < 1) return;
    summary_.firstFrameSeconds = since(started_);
}

void Swarm::printLive(double elapsed, double rateSent, double rateReceived) {
    long running = 0, finished = 0, failed = 0, waiting = 0;
    for (const auto& c : summary_.clients) {
        switch (c.state) {
        case SwarmClient::State::Running: ++running; break;
        case SwarmClient::State::Waiting: ++waiting; break;
        // The conditional picks the counter itself, so the increment goes to one of the two.
        case SwarmClient::State::Exited: (c.code == 0 ? finished : failed)++; break;
        // Clients ended by a signal and clients that could not be started.
        default: ++failed;
        }
    }
    char line[256];
    std::snprintf(line, sizeof line,
                  "swarm %.0f s: %ld running, %ld finished, %ld failed, %ld waiting; %.1f msg/s sent, %.1f msg/s received",
                  elapsed, running, finished, failed, waiting, rateSent, rateReceived);
    // On a terminal the carriage return and the erase sequence redraw one line in place; into a
    // file or a pipe each reading gets a line of its own.
    if (terminal_) std::printf("\r\033[K%s", line);
    else std::printf("%s\n", line);
    std::fflush(stdout);
}

int Swarm::run() {
    const std::string root = makeFolder(o_.dir);
    // A game source folder is packed once here, not by every client at the same moment.
    std::error_code ec;
    // The calls with an error code answer no for a path that cannot be examined, where the others
    // would throw.
    if (fs::is_directory(o_.game, ec) && fs::exists(fs::path(o_.game) / "game.json", ec))
        o_.game = engine::packageCached(o_.game, shellPackageOptions());
    o_.game = fs::absolute(o_.game).string();

    summary_ = {};
    summary_.clients.resize(static_cast<std::size_t>(o_.clients));
    for (long i = 0; i < o_.clients; ++i) {
        auto& c = summary_.clients[static_cast<std::size_t>(i)];
        c.index = i;
        c.folder = root + "/bot-" + std::to_string(i);
        c.log = c.folder + "/log.txt";
    }
    terminal_ = ::isatty(1) != 0;
    // A concurrency of 0 or less means no limit: all clients may run at once.
    const long limit = o_.concurrency > 0 ? o_.concurrency : o_.clients;

    struct sigaction stop {}, oldInt {}, oldTerm {};
    stop.sa_handler = askStop;
    sigemptyset(&stop.sa_mask);
    // Cleared before the handler is installed, so that a signal from an earlier run does not stop
    // this one.
    stopAsked = 0;
    ::sigaction(SIGINT, &stop, &oldInt);
    ::sigaction(SIGTERM, &stop, &oldTerm);

    std::printf("swarm: %ld clients of %s, at most %ld at once, in %s\n", o_.clients, o_.game.c_str(), limit, root.c_str());
    std::fflush(stdout);
    started_ = Clock::now();
    std::size_t next = 0;
    bool stopping = false;
    auto lastLine = started_;
    std::uint64_t lastSent = 0, lastReceived = 0;
    for (;;) {
        // Done once: the running clients get one SIGTERM, and further signals change nothing. The
        // loop then goes on until they have all been collected.
        if (stopAsked && !stopping) {
            stopping = true;
            for (auto& c : summary_.clients)
                if (c.state == SwarmClient::State::Running) ::kill(c.pid, SIGTERM);
        }
        // A client that fails to start takes no place, so the next one is tried in the same pass.
        while (!stopping && running_ < limit && next < summary_.clients.size()) {
            auto& c = summary_.clients[next++];
            c.seconds = since(started_);
            start(c);
            if (c.state == SwarmClient::State::Running) ++running_;
        }
        reap(false);
        refreshFigures();
        // Nothing runs, and nothing is left to start or nothing more may be started.
        if (running_ == 0 && (stopping || next == summary_.clients.size())) break;
        const auto now = Clock::now();
        if (now - lastLine >= std::chrono::seconds(1)) {
            std::uint64_t sent = 0, received = 0;
            for (const auto& c : summary_.clients) {
                sent += c.figures.sent;
                received += c.figures.received;
            }
            // The rates use the time that really passed, which is seldom exactly a second: 500
            // more messages in 1.25 s make 400 msg/s.
            const double dt = std::chrono::duration<double>(now - lastLine).count();
            printLive(since(started_), (sent - lastSent) / dt, (received - lastReceived) / dt);
            lastSent = sent;
            lastReceived = received;
            lastLine = now;
        }
        // Closely while first frames are awaited (the start-up figure), then a tenth of a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(summary_.firstFrameSeconds < 0 ? 10 : 100));
    }
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGTERM, &oldTerm, nullptr);

    summary_.seconds = since(started_);
    for (const auto& c : summary_.clients) {
        summary_.sent += c.figures.sent;
        summary_.received += c.figures.received;
        // Everything but a clean exit with code 0 counts as failed, including clients still
        // waiting when the swarm was stopped.
        if (c.state == SwarmClient::State::Exited && c.code == 0) ++summary_.finished;
        else ++summary_.failed;
    }
    if (terminal_) std::printf("\n");
    std::fputs(table(summary_).c_str(), stdout);
    if (!o_.jsonFile.empty()) {
        std::ofstream out(o_.jsonFile, std::ios::trunc);
        out << json(summary_) << "\n";
        if (!out) throw core::Error("swarm: cannot write the summary to " + o_.jsonFile);
    }
    std::fflush(stdout);
    // One failed client is enough for exit status 1.
    return summary_.failed == 0 ? 0 : 1;
}

std::string Swarm::table(const SwarmSummary& s) {
    std::string t;
    char line[1024];
    std::snprintf(line, sizeof line, "%-6s %-12s %9s %10s %10s %8s  %s\n", "bot", "status", "frames", "sent",
                  "received", "seconds", "log");
    t += line;
    for (const auto& c : s.clients) {
        // The casts make the counters match %llu, because a 64-bit unsigned type may be plain
        // unsigned long.
        std::snprintf(line, sizeof line, "%-6ld %-12s %9ld %10llu %10llu %8.2f  %s\n", c.index, statusText(c).c_str(),
                      c.figures.frames, static_cast<unsigned long long>(c.figures.sent),
                      static_cast<unsigned long long>(c.figures.received), c.seconds, c.log.c_str());
        t += line;
    }
    // A length of 0 is taken as 1 s for the rates alone, to avoid dividing by zero; the seconds
    // are still printed as they are.
    const double secs = s.seconds > 0 ? s.seconds : 1;
    std::snprintf(line, sizeof line,
                  "swarm: %zu clients, %ld finished, %ld failed; %llu sent, %llu received in %.2f s "
                  "(%.1f msg/s sent, %.1f msg/s received)\n",
                  s.clients.size(), s.finished, s.failed, static_cast<unsigned long long>(s.sent),
                  static_cast<unsigned long long>(s.received), s.seconds, s.sent / secs, s.received / secs);
    t += line;
    return t;
}

std::string Swarm::json(const SwarmSummary& s) {
    nlohmann::json j;
    j["clients"] = s.clients.size();
    j["finished"] = s.finished;
    j["failed"] = s.failed;
    j["sent"] = s.sent;
    j["received"] = s.received;
    j["seconds"] = s.seconds;
    // Written as null when the swarm ended before every client had run a frame.
    j["first_frame_seconds"] = s.firstFrameSeconds >= 0 ? nlohmann::json(s.firstFrameSeconds) : nlohmann::json();
    const double secs = s.seconds > 0 ? s.seconds : 1;
    j["sent_per_second"] = s.sent / secs;
    j["received_per_second"] = s.received / secs;
    nlohmann::json bots = nlohmann::json::array();
    for (const auto& c : s.clients) {
        nlohmann::json b;
        b["index"] = c.index;
        b["status"] = statusText(c);
        // The code is an exit status or a signal number depending on the state, so it goes under a
        // different key for each. Clients in other states get neither key.
        if (c.state == SwarmClient::State::Exited) b["exit_code"] = c.code;
        if (c.state == SwarmClient::State::Signalled) b["signal"] = c.code;
        b["frames"] = c.figures.frames;
        b["sent"] = c.figures.sent;
        b["received"] = c.figures.received;
        b["seconds"] = c.seconds;
        b["log"] = c.log;
        b["folder"] = c.folder;
        bots.push_back(std::move(b));
    }
    j["bots"] = std::move(bots);
    return j.dump(2);
}

int runSwarm(const SwarmOptions& options) { return Swarm(options).run(); }

} // namespace hearth::app
