// Times a command the way a shell starts it and reads its peak resident memory, adding nothing of its own to
// either: posix_spawn, then wait4 for the child's own resource use. Runs it --runs times (after one unmeasured
// warm-up run) and prints "median_ms=<t> min_ms=<t> max_rss_kib=<k>" (the largest peak of the runs).
//   boot_launcher [--runs N] [--env NAME=VALUE]... -- command [args...]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "boot_launcher: %s\n", why.c_str());
    std::exit(2);
}

// One run: milliseconds from spawn to the child's end, and its peak resident set in KiB.
std::pair<double, long> runOnce(char* const* argv, char* const* env, int devnull) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, devnull, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, devnull, STDERR_FILENO);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv, env) != 0) die(std::string("cannot start ") + argv[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) die("wait4 failed");
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die(std::string(argv[0]) + " did not end with status 0");
    return {ms, usage.ru_maxrss};
}

} // namespace

int main(int argc, char** argv) {
    int runs = 30;
    std::vector<std::string> extraEnv;
    int i = 1;
    for (; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--env") && i + 1 < argc) extraEnv.emplace_back(argv[++i]);
        else if (!std::strcmp(argv[i], "--")) break;
        else die(std::string("unknown option ") + argv[i]);
    }
    if (i + 1 >= argc || runs < 1) die("usage: boot_launcher [--runs N] [--env NAME=VALUE]... -- command [args...]");
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    for (std::string& e : extraEnv) env.push_back(e.data());
    env.push_back(nullptr);
    const int devnull = open("/dev/null", O_WRONLY);
    if (devnull < 0) die("cannot open /dev/null");
    runOnce(argv + i + 1, env.data(), devnull); // the page cache and the loader's caches warm
    std::vector<double> times;
    long rss = 0;
    for (int r = 0; r < runs; ++r) {
        const auto [ms, kib] = runOnce(argv + i + 1, env.data(), devnull);
        times.push_back(ms);
        rss = std::max(rss, kib);
    }
    std::sort(times.begin(), times.end());
    std::printf("median_ms=%.3f min_ms=%.3f max_rss_kib=%ld\n", times[times.size() / 2], times.front(), rss);
    return 0;
}
