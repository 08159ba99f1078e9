// Side-by-side runs against the local HTTP peer:
//   1. one large file: ThreadDownloadFile (worker thread, flushed ".data" file, rename, completion through
//      the message center and a frame loop) against the curl command line fetching the same file into a
//      ".data" file followed by fdatasync and the rename, in the same run; goal: at least 0.9x its throughput;
//   2. many small GET requests: HttpManager with its callbacks through a frame loop, one request at a time
//      and all at once, against a C loop of blocking libcurl requests on one reused handle.
// Figures go to stdout; nothing is asserted.
#include <curl/curl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../../tests/res/HttpPeerTestSupport.h"
#include "core/Log.h"
#include "host/MessageCenter.h"
#include "net/http/HttpManager.h"
#include "res/download/ThreadDownloadFile.h"
#include "res/http/HttpTransport.h"
#include "res/util/Util.h"

using namespace hearth;
using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The frame loop's work for these services, without sleeping (as a headless run with a fixed time step).
void frame() {
    res::HttpTransport::Pump();
    host::MessageCenter::DealMessage();
}

// The curl command line made as durable and atomic as ThreadDownloadFile: into a ".data" file, then that
// file's data flushed to disk (fdatasync) and the file renamed into place, all timed.
double curlCommandLine(const std::string& url, const std::string& out) {
    const std::string partial = out + ".data";
    std::vector<std::string> args{"curl", "-s", "-f", "-o", partial, url};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    const int fd = open(partial.c_str(), O_RDONLY);
    if (fd < 0) return -1;
    const bool flushed = fdatasync(fd) == 0;
    close(fd);
    if (!flushed || std::rename(partial.c_str(), out.c_str()) != 0) return -1;
    return seconds(Clock::now() - start);
}

struct DownloadTimes {
    double received = -1; // until scripts heard of 100 %: every byte is in the ".data" file
    double complete = -1; // until scripts heard of the end: flushed to disk and renamed into place
};

DownloadTimes threadDownload(const std::string& url, const std::string& path) {
    const auto start = Clock::now();
    DownloadTimes times;
    bool completed = false;
    auto onProgress = std::make_shared<core::NativeCallable>([&](const core::Values& v) {
        if (v.at(0).asInt64() == 100) times.received = seconds(Clock::now() - start);
        return core::Values{};
    });
    auto onComplete = std::make_shared<core::NativeCallable>([&](const core::Values&) {
        completed = true;
        return core::Values{};
    });
    auto d = std::make_shared<res::ThreadDownloadFile>(url, path, onProgress, onComplete);
    while (!completed) frame();
    times.complete = seconds(Clock::now() - start);
    if (d->error()) {
        std::fprintf(stderr, "download failed: %s\n", d->error()->c_str());
        return {};
    }
    return times;
}

std::size_t keep(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

double blockingLoop(const std::string& url, int requests) {
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const auto start = Clock::now();
    int ok = 0;
    for (int i = 0; i < requests; ++i) {
        body.clear();
        ok += curl_easy_perform(curl) == CURLE_OK;
    }
    const double t = seconds(Clock::now() - start);
    curl_easy_cleanup(curl);
    return ok == requests ? t : -1;
}

double managerSequential(const std::string& url, int requests) {
    int done = 0;
    bool failed = false;
    std::function<void()> next;
    auto onError = std::make_shared<core::NativeCallable>([&](const core::Values&) {
        failed = true;
        return core::Values{};
    });
    auto onFinish = std::make_shared<core::NativeCallable>([&](const core::Values&) {
        if (++done < requests) next();
        return core::Values{};
    });
    next = [&] { net::HttpManager::Instance().Get(url, nullptr, onError, onFinish); };
    const auto start = Clock::now();
    next();
    while (done < requests && !failed) frame();
    return failed ? -1 : seconds(Clock::now() - start);
}

double managerAllAtOnce(const std::string& url, int requests) {
    int done = 0;
    bool failed = false;
    auto onError = std::make_shared<core::NativeCallable>([&](const core::Values&) {
        failed = true;
        return core::Values{};
    });
    auto onFinish = std::make_shared<core::NativeCallable>([&](const core::Values&) {
        ++done;
        return core::Values{};
    });
    const auto start = Clock::now();
    for (int i = 0; i < requests; ++i) net::HttpManager::Instance().Get(url, nullptr, onError, onFinish);
    while (done < requests) frame();
    return failed ? -1 : seconds(Clock::now() - start);
}

double best(const std::vector<double>& runs) {
    double b = -1;
    for (double r : runs)
        if (r > 0 && (b < 0 || r < b)) b = r;
    return b;
}

} // namespace

int main(int argc, char** argv) {
    int megabytes = 100, requests = 1000, runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--download-mb")) megabytes = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--requests")) requests = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--runs")) runs = std::atoi(argv[i + 1]);
    }
    core::Log::setStderr(false); // HttpManager logs every request; the lines are formatted, not printed
    testing::http::HttpTransportPeer peer;
    testing::http::TempFolder dir;

    const std::size_t size = static_cast<std::size_t>(megabytes) << 20;
    const std::string big = peer.url("/bytes?size=" + std::to_string(size) + "&seed=1");
    std::vector<double> curlRuns, receivedRuns, completeRuns;
    // Each file is removed right after its run, so the page cache's write-back of one run's file does not
    // compete with the next run; the order alternates so neither side always goes first.
    auto runCurl = [&] {
        curlRuns.push_back(curlCommandLine(big, dir / "curl.bin"));
        std::filesystem::remove(dir / "curl.bin");
    };
    auto runOurs = [&] {
        const DownloadTimes t = threadDownload(big, dir / "ours.bin");
        receivedRuns.push_back(t.received);
        completeRuns.push_back(t.complete);
        std::filesystem::remove(dir / "ours.bin");
    };
    for (int r = 0; r < runs; ++r) {
        if (r % 2 == 0) {
            runCurl();
            runOurs();
        } else {
            runOurs();
            runCurl();
        }
    }
    const double curlBest = best(curlRuns), completeBest = best(completeRuns), receivedBest = best(receivedRuns);
    const double mb = static_cast<double>(size) / (1 << 20);
    if (curlBest > 0 && completeBest > 0 && receivedBest > 0) {
        const double ratio = curlBest / completeBest;
        std::printf("download %d MiB, best of %d: curl command line + fdatasync + rename %.0f MiB/s; "
                    "ThreadDownloadFile %.0f MiB/s to the end (flushed to disk, renamed); %.0f MiB/s until every byte "
                    "was in\n",
                    megabytes, runs, mb / curlBest, mb / completeBest, mb / receivedBest);
        std::printf("goal | durable atomic download vs curl command line + fdatasync + rename | %.0f MiB/s | %.0f MiB/s "
                    "| %.2fx | >= 0.9x | %s\n",
                    mb / completeBest, mb / curlBest, ratio, ratio >= 0.9 ? "met" : "MISSED");
    } else {
        std::printf("download %d MiB: a run failed\n", megabytes);
    }

    const std::string small = peer.url("/small");
    std::vector<double> loopRuns, seqRuns, burstRuns;
    for (int r = 0; r < runs; ++r) {
        loopRuns.push_back(blockingLoop(small, requests));
        seqRuns.push_back(managerSequential(small, requests));
        burstRuns.push_back(managerAllAtOnce(small, requests));
    }
    auto rate = [&](double t) { return t > 0 ? requests / t : 0.0; };
    std::printf("%d small GETs, best of %d: blocking libcurl loop on one handle %.0f req/s; HttpManager through the "
                "frame loop, one at a time %.0f req/s, all at once %.0f req/s (%ld connections)\n",
                requests, runs, rate(best(loopRuns)), rate(best(seqRuns)), rate(best(burstRuns)),
                res::HttpTransport::settings().maxHostConnections);
    return 0;
}
