// What recording a session costs the game connection: pipelined encrypted round trips (the round-trip
// benchmark's workload: the game connection over the Beast transport, the transport pump and the message
// center drained as fast as they go, 256-byte payloads encrypted both ways, 64 outstanding) against the echo
// peer, once plainly and once with the session recorder wrapped around the transport (every frame sent and
// received written to the recording, Base64, as `hearth run --record` does).
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/session/Session.h"
#include "engine/object/Engine.h"
#include "host/HostServices.h"
#include "host/MessageCenter.h"
#include "net/crypto/AESUtil.h"
#include "net/crypto/RSAUtil.h"
#include "net/websocket/WebSocketClient.h"
#include "net/websocket/WsTransport.h"
#include "res/util/Util.h"

extern char** environ;

using namespace hearth;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRoundTrips = 2000, kWindow = 64, kSize = 256, kEcho = 200;

// The echo peer, started once for the whole program.
std::string peerUrl() {
    static std::string url = [] {
        const std::string out = (std::filesystem::temp_directory_path() / ("hearth-bench-peer-" + std::to_string(::getpid()))).string();
        // exec: the shell becomes the peer, so the pid is the peer's.
        const std::string cmd = "exec " + std::string(HEARTH_ECHO_PEER) + " --lifetime 300 > " + out;
        pid_t pid = 0;
        const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
        if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) std::abort();
        int port = 0;
        for (int i = 0; i < 200 && port == 0; ++i) {
            ::usleep(20000);
            if (std::FILE* f = std::fopen(out.c_str(), "r")) {
                if (std::fscanf(f, "PORT %d", &port) != 1) port = 0;
                std::fclose(f);
            }
        }
        std::filesystem::remove(out);
        if (port == 0) {
            std::fprintf(stderr, "bench_session: the echo peer did not start\n");
            std::exit(1);
        }
        static pid_t child = pid;
        std::atexit([] { ::kill(child, SIGTERM); });
        return "ws://127.0.0.1:" + std::to_string(port) + "/";
    }();
    return url;
}

void roundTrips(benchmark::State& state, bool recorded) {
    res::Util::hasLog = false; // one log line per frame would measure the log
    const std::string recording =
        (std::filesystem::temp_directory_path() / ("hearth-bench-session-" + std::to_string(::getpid()) + ".jsonl")).string();
    std::unique_ptr<app::session::Session> session;
    if (recorded) {
        app::session::Session::Options o;
        o.recordFile = recording;
        session = app::session::Session::start(o, engine::Engine::instance());
    }
    host::HostServices::callFunction = [](const std::string&, const core::Values& args) -> std::optional<core::Values> {
        return core::Values{core::Value(args.at(1).asInt64() == kEcho)};
    };
    int received = 0, lastCommand = 0;
    std::string lastPayload;
    host::MessageCenter::Register("Socket", std::make_shared<core::NativeCallable>([&](const core::Values& v) {
        lastCommand = static_cast<int>(v.at(1).asInt64());
        if (lastCommand == kEcho) ++received;
        else if (!v.at(2).isNil()) lastPayload = v.at(2).asText();
        return core::Values{};
    }));
    auto frameLoop = [&](auto until) {
        const auto bound = Clock::now() + std::chrono::seconds(60);
        while (!until()) {
            net::WsTransport::pumpAll();
            host::MessageCenter::DealMessage();
            if (lastCommand == -2 || Clock::now() > bound) {
                state.SkipWithError("the connection failed or stalled");
                return false;
            }
        }
        return true;
    };
    auto client = std::make_shared<net::WebSocketClient>();
    client->Connect(peerUrl());
    if (!frameLoop([&] { return lastCommand == -1; })) return;
    client->Send(100, net::ByteSource(net::RSAUtil::GetClientPublicKey()));
    if (!frameLoop([&] { return lastCommand == 100; })) return;
    net::RSAUtil::SetServerPublicKey(lastPayload);
    client->Send(101, net::ByteSource(net::AESUtil::GetFirstHalfKey2Server()));
    if (!frameLoop([&] { return lastCommand == 101; })) return;
    net::AESUtil::SetSecondHalfKey2Client(lastPayload);

    const std::string payload(kSize, 'p');
    auto batch = [&] {
        int sent = 0;
        received = 0;
        return frameLoop([&] {
            while (sent < kRoundTrips && sent - received < kWindow) {
                client->Send(kEcho, net::ByteSource(payload));
                ++sent;
            }
            return received >= kRoundTrips;
        });
    };
    if (!batch()) return; // untimed: the connection and the cipher warmed up alike for both
    for (auto _ : state)
        if (!batch()) break;
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
    lastCommand = 0;
    client->DisConnectServer();
    frameLoop([&] { return lastCommand == -3; });
    client.reset();
    host::MessageCenter::resetForTests(); // the handler refers to this run's counters
    session.reset();
    net::WsTransport::install(nullptr); // the next benchmark's connection on the plain transport
    std::filesystem::remove(recording);
}

void BM_RoundTrips(benchmark::State& state) { roundTrips(state, false); }
void BM_RoundTripsRecorded(benchmark::State& state) { roundTrips(state, true); }

BENCHMARK(BM_RoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9);
BENCHMARK(BM_RoundTripsRecorded)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9);

} // namespace

// The repetitions of the two run interleaved in random order, so that a drift of the machine's load (or the
// first run's warming of the peer) does not land on one side only.
int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int n = static_cast<int>(args.size());
    benchmark::Initialize(&n, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
